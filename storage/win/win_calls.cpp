/*
 * Converts between the UTF-8 strings of the storage API and the UTF-16 strings of the wide Windows
 * calls, and turns long paths into their prefixed full form and back. Error codes from failed
 * calls are mapped to FileCause values, with FolderCauseOf differing from FileCauseOf only for
 * access denied. PrivateSecurity reads the current user's SID from the process token, builds a
 * descriptor for that user and the system, and owns it until destruction.
 */
#include "storage/win/win_calls.h"

#include <sddl.h>

#include <memory>
#include <vector>

namespace praxora::win {

namespace {

// Folders cannot be made past 248 characters without the long form; files past 260.
constexpr std::size_t kShortPathLimit = 248;

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

// Returns an empty string on any failure, which leaves PrivateSecurity without a descriptor.
std::wstring CurrentUserSid() {
    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw_token)) {
        return {};
    }
    const Handle token(raw_token);
    DWORD size = 0;
    // This first call passes no buffer and only learns the needed size, so its failure is expected
    // and only the size is checked.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return {};
    }
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    // The SID points into buffer, so buffer must live until the conversion below is done.
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(user->User.Sid, &text)) {
        return {};
    }
    // The text is copied before LocalFree releases the string the conversion allocated.
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

}  // namespace

// Two passes: the first measures, the second fills. Because the length is passed explicitly, no
// terminator is counted and embedded NULs are converted too. Empty input returns at once, before
// either call.
std::wstring Widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    // With flags 0, invalid bytes are replaced rather than refused, so this empty result covers
    // the call's other failures.
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &narrow[0], length, nullptr, nullptr);
    return narrow;
}

// Example: a 300-character "C:/data/..." becomes "\\?\C:\data\...", and "\\srv\share\..." becomes
// "\\?\UNC\srv\share\...". A relative path is resolved against the current folder. Whenever
// resolving fails, the widened path is returned with only its separators changed.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide = Widen(path);
    for (wchar_t& c : wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // The 248 limit is used for files as well as folders, so any path that could fail to be made
    // gets the long form.
    if (wide.size() < kShortPathLimit || wide.compare(0, 4, L"\\\\?\\") == 0) {
        return wide;
    }
    // The prefixed form is taken literally by the system, so "." and ".." are resolved by this
    // call first. With no buffer, the call returns the size including the terminator.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return wide;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr);
    // A successful fill returns a length without the terminator, so a length at or past needed
    // means the result changed between the two calls.
    if (length == 0 || length >= needed) {
        return wide;
    }
    full.resize(length);
    // A full UNC path starts with two backslashes, which the UNC form replaces.
    if (full.compare(0, 2, L"\\\\") == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// The UNC prefix is tested first because it also starts with "\\?\"; "\\?\UNC\srv\s\f" becomes
// "\\srv\s\f". Backslashes stay as they are.
std::string PathFromSystem(std::wstring path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        path = L"\\\\" + path.substr(8);
    } else if (path.compare(0, 4, L"\\\\?\\") == 0) {
        path = path.substr(4);
    }
    return Narrow(path);
}

// Every code not listed falls to Other; ERROR_DIRECTORY, a bad folder name, counts as Missing.
FileCause FileCauseOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DIRECTORY:
            return FileCause::Missing;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return FileCause::NoPermissionForFile;
        case ERROR_WRITE_PROTECT:
            return FileCause::ReadOnlyFileSystem;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case kDiskQuotaExceeded:
            return FileCause::DiskFull;
        case ERROR_FILE_TOO_LARGE:
            return FileCause::OverSystemSizeLimit;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return FileCause::InUse;
        default:
            return FileCause::Other;
    }
}

// Access denied on a call that changes a name in a folder points at the folder, not at the file.
FileCause FolderCauseOf(DWORD error) {
    return error == ERROR_ACCESS_DENIED ? FileCause::NoPermissionForFolder : FileCauseOf(error);
}

// FA grants full access to the system (SY) and to the user's SID. If the SID or the conversion
// fails, the descriptor stays null, m_attributes is left unfilled and get returns null.
PrivateSecurity::PrivateSecurity() {
    const std::wstring sid = CurrentUserSid();
    if (sid.empty()) {
        return;
    }
    // P: nothing inherited from the parent; OICI: files and folders inside inherit it.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + sid + L")";
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &m_descriptor, nullptr)) {
        // Kept null so that the destructor frees nothing.
        m_descriptor = nullptr;
        return;
    }
    m_attributes.nLength = sizeof m_attributes;
    m_attributes.lpSecurityDescriptor = m_descriptor;
    m_attributes.bInheritHandle = FALSE;
}

// The descriptor was allocated by the string conversion, which is why LocalFree releases it.
PrivateSecurity::~PrivateSecurity() {
    if (m_descriptor != nullptr) {
        LocalFree(m_descriptor);
    }
}

}  // namespace praxora::win
