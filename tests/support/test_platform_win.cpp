/*
 * Provides the same helpers for Windows through wide-character calls, converting between UTF-8 and
 * UTF-16 with std::filesystem paths. Temporary folders come from trying generated names until
 * CreateDirectoryW succeeds. Privacy is judged by reading the path's DACL and comparing every
 * allowing entry with the current user's SID and the LocalSystem SID.
 */
#include "tests/support/test_platform.h"

#include <windows.h>

#include <aclapi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace praxora::testing {

namespace {

std::wstring Widen(const std::string& text) {
    return std::filesystem::u8path(text).wstring();
}

std::string Narrow(const std::wstring& text) {
    return std::filesystem::path(text).u8string();
}

// Returns a copy of the process user's SID bytes, or an empty vector when the token cannot be
// opened or queried; IsPrivateToUser treats an empty result as not private.
std::vector<unsigned char> CurrentUserSid() {
    HANDLE token = nullptr;
    std::vector<unsigned char> sid;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return sid;
    }
    DWORD size = 0;
    // This first call passes no buffer, so it fails and only reports the size needed for the
    // second call.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        // The SID points into buffer, which goes away on return, so its bytes are copied out.
        sid.assign(static_cast<unsigned char*>(user),
                   static_cast<unsigned char*>(user) + GetLengthSid(user));
    }
    CloseHandle(token);
    return sid;
}

}  // namespace

const char* const kExampleProgramPath = "C:\\Program Files\\Praxora\\praxora.exe";
const char* const kExampleRecordPath = "C:\\Records\\visit-0412.tolv";
const char* const kExamplePageFolderUrl = "file:///C:/Program%20Files/Praxora/html/";

std::string MakeTempFolder(const std::string& prefix) {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // CreateDirectoryW fails when the name exists, so the next attempt changes the suffix; with
    // prefix "praxora-home-", process 4242, ticks modulo 100000 of 1234 and attempt 0, the name is
    // "praxora-home-4242-12340".
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::filesystem::path path =
            base / Widen(prefix + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount64() % 100000) + std::to_string(attempt));
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            return Narrow(path.wstring());
        }
    }
    // After 1000 failed names the run aborts rather than go on without a folder of its own.
    std::fprintf(stderr, "cannot make a temporary folder in %s\n", base.u8string().c_str());
    std::abort();
}

std::optional<std::string> GetEnvironment(const char* name) {
    const wchar_t* value = _wgetenv(Widen(name).c_str());
    return value != nullptr ? std::optional<std::string>(Narrow(value)) : std::nullopt;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
    // _wputenv_s changes the C runtime's copy (what _wgetenv reads) and the process's.
    _wputenv_s(Widen(name).c_str(), value ? Widen(*value).c_str() : L"");
}

// The temporary folder is taken from TMP, then TEMP; below a file no folder can be made.
std::vector<std::pair<const char*, std::string>> NoScratchFolderEnvironment(
    const std::string& plainFile) {
    return {{"TMP", plainFile}, {"TEMP", plainFile}};
}

bool IsPrivateToUser(const std::string& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wide = Widen(path);
    if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    std::vector<unsigned char> user = CurrentUserSid();
    unsigned char system_sid[SECURITY_MAX_SID_SIZE] = {};
    DWORD system_size = sizeof system_sid;
    CreateWellKnownSid(WinLocalSystemSid, nullptr, system_sid, &system_size);
    // No list at all lets everyone in; every allowing entry must be the user's or the
    // system's.
    bool is_private = dacl != nullptr && !user.empty();
    // The loop stops at the first allowing entry of anyone else; entries of other types are
    // skipped, and an empty list, which allows nobody, stays private.
    for (DWORD i = 0; is_private && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            is_private = false;
            break;
        }
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
        // Each allowing entry reassigns the flag, and the loop ends once it is false, so it stays
        // true only when every allowing entry matched.
        is_private = EqualSid(sid, user.data()) || EqualSid(sid, system_sid);
    }
    // The DACL points into the descriptor, so the descriptor is freed only after the loop has read
    // it.
    LocalFree(descriptor);
    return is_private;
}

}  // namespace praxora::testing
