// Windows side of who and where the program runs.
#include "storage/platform_process.h"
#include "storage/win/win_calls.h"

namespace praxora::platform {

std::string CurrentUserName() {
    wchar_t name[257] = {};  // UNLEN + 1
    DWORD size = sizeof name / sizeof name[0];
    if (!GetUserNameW(name, &size)) {
        return {};
    }
    return win::Narrow(name);
}

std::string ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name / sizeof name[0];
    if (!GetComputerNameW(name, &size)) {
        return {};
    }
    return win::Narrow(name);
}

std::uint64_t CurrentProcessId() {
    return GetCurrentProcessId();
}

bool IsProcessRunning(std::uint64_t id) {
    if (id == 0 || id > 0xFFFFFFFFULL) {
        return false;
    }
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        // No such process; one of another user's that may not be asked still runs.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    const win::Handle held(process);
    DWORD code = 0;
    return !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
}

}  // namespace praxora::platform
