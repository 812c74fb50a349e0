// Windows side of the data folders: the roaming application-data folder and
// SHCreateDirectoryExW.
#include "storage/platform_folders.h"
#include "storage/win/win_calls.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>
#include <cwctype>

namespace praxora::platform {

namespace {

// "C:\..." or "\\server\share\...": a relative base would depend on the current folder.
bool IsAbsolute(const wchar_t* path) {
    const bool drive =
        std::iswalpha(path[0]) != 0 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool unc = (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
    return drive || unc;
}

}  // namespace

std::string PerUserDataBase() {
    // Tests and benchmarks point the program at a folder of their own, so they never
    // touch a real user's records.
    const wchar_t* override_base = _wgetenv(L"PRAXORA_DATA_HOME");
    if (override_base != nullptr && IsAbsolute(override_base)) {
        return win::PathFromSystem(override_base);
    }
    wchar_t* folder = nullptr;
    if (FAILED(
            SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder))) {
        CoTaskMemFree(folder);
        return {};
    }
    const std::wstring base = folder != nullptr ? folder : L"";
    CoTaskMemFree(folder);
    return base.empty() ? std::string() : win::PathFromSystem(base);
}

void CreateFolderTree(const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::wstring wide = win::SystemPath(path);
    // The common case is a folder that exists already: one look, done.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    // The last folder made is private to the user; what it holds inherits that. Parents
    // that were missing get the system's defaults.
    win::PrivateSecurity security;
    SHCreateDirectoryExW(nullptr, wide.c_str(), security.get());
}

}  // namespace praxora::platform
