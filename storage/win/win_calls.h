#pragma once

#include <windows.h>

#include <string>

#include "storage/file_cause.h"

// What the Windows side of storage shares: paths are UTF-8 at the storage API and UTF-16
// in every Windows call.
namespace praxora::win {

// UTF-8 to UTF-16 and back; malformed input becomes U+FFFD, never a failure.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// The path as the wide calls want it: separators made backslashes, and past the old
// 260-character limit the "\\?\" (or "\\?\UNC\") form of its full path.
std::wstring SystemPath(const std::string& path);

// A UTF-16 path the system gave back, without a "\\?\" prefix, as UTF-8.
std::string PathFromSystem(std::wstring path);

// The cause of a failed call on the file itself, and of one that creates, renames or
// removes a name in its folder.
FileCause FileCauseOf(DWORD error);
FileCause FolderCauseOf(DWORD error);

// Security for what the program creates: the user and the system only, nothing
// inherited. Null when it cannot be built (the system's defaults then apply).
class PrivateSecurity {
public:
    PrivateSecurity();
    ~PrivateSecurity();
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;

    SECURITY_ATTRIBUTES* get() { return m_descriptor != nullptr ? &m_attributes : nullptr; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    // Closes the one held and holds another.
    void Reset(HANDLE handle) {
        Close();
        m_handle = handle;
    }
    // Gives up ownership: the caller closes it.
    HANDLE Release() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    // The close's own result: shares report write errors there.
    bool Close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || handle == nullptr || CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

}  // namespace praxora::win
