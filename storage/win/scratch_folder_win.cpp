// Windows side of the scratch folder: a private folder in the user's temporary folder.
#include "storage/scratch_folder.h"
#include "storage/win/win_calls.h"

#include <bcrypt.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace praxora {

namespace {

// "praxora-scratch-<pid>-<random>": the pid tells whether the owner still runs.
constexpr wchar_t kPrefix[] = L"praxora-scratch-";
constexpr int kAttempts = 100;

std::wstring ScratchBase() {
    std::wstring base(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(base.size()), &base[0]);
    if (length == 0 || length > base.size()) {
        return {};
    }
    base.resize(length);  // ends in a backslash
    return base;
}

std::wstring RandomSuffix() {
    unsigned char bytes[4] = {};
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        const ULONGLONG ticks = GetTickCount64();
        std::memcpy(bytes, &ticks, sizeof bytes);
    }
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    std::wstring suffix;
    for (const unsigned char byte : bytes) {
        suffix += kHex[byte >> 4];
        suffix += kHex[byte & 0xF];
    }
    return suffix;
}

// Removes the files of a folder of ours (no subfolders are ever made) and the folder.
void RemoveFolder(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                const std::wstring file = path + L"\\" + found.cFileName;
                SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(file.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}

bool ProcessRuns(DWORD pid) {
    if (pid == 0) {
        return false;
    }
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        // Another user's process, or none at all.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    const std::wstring base = ScratchBase();
    if (base.empty()) {
        return;
    }
    win::PrivateSecurity security;
    const std::wstring stem = base + kPrefix + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::wstring path = stem + RandomSuffix();
        if (CreateDirectoryW(path.c_str(), security.get())) {
            m_strPath = win::PathFromSystem(path);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return;
        }
    }
}

ScratchFolder::~ScratchFolder() {
    if (!m_strPath.empty()) {
        RemoveFolder(win::SystemPath(m_strPath));
    }
}

void RemoveLeftoverScratchFolders() {
    // The temporary folder is the user's own on Windows, so every match is this user's.
    const std::wstring base = ScratchBase();
    if (base.empty()) {
        return;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((base + kPrefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> leftovers;
    const std::size_t prefix_length = sizeof kPrefix / sizeof kPrefix[0] - 1;
    do {
        // Only real folders: a link is never followed.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            continue;
        }
        const unsigned long pid = std::wcstoul(found.cFileName + prefix_length, nullptr, 10);
        if (!ProcessRuns(static_cast<DWORD>(pid))) {
            leftovers.push_back(base + found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::wstring& path : leftovers) {
        RemoveFolder(path);
    }
}

}  // namespace praxora
