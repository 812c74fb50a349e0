// Windows side of the instance lock: the lock file open without read or write sharing.
// The system closes the handle when its holder ends, also after a crash or a kill, so a
// stale lock never lingers.
#include "storage/instance_lock.h"
#include "storage/win/win_calls.h"

namespace praxora {

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::TryLock(const std::string& path) {
    Release();
    if (path.empty()) {
        return false;
    }
    win::PrivateSecurity security;
    // Delete sharing only, so the holder may remove the file it holds on a clean end.
    const HANDLE file =
        CreateFileW(win::SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                    security.get(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    return true;
}

void InstanceLock::Release() {
    if (m_handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));  // closing drops the lock
        m_handle = -1;
    }
}

bool IsLockHeldElsewhere(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const HANDLE file = CreateFileW(win::SystemPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(file);
    return false;
}

bool RemoveStaleLock(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Without any sharing: a holder still running keeps this open from succeeding.
    const win::Handle file(CreateFileW(win::SystemPath(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                       0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr));
    if (!file.valid()) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        info.nFileSizeHigh != 0 || info.nFileSizeLow != 0) {
        return false;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

}  // namespace praxora
