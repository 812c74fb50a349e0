/*
 * Windows versions of the same helpers, built on Win32 calls with UTF-8 paths widened by Wide. The
 * folder is named by process id. The write ends with FlushFileBuffers and the read takes the file
 * whole. A protected DACL is set from an SDDL string, a closure reads the DACL and attributes, and
 * MultiByteToWideChar serves as the system's UTF-8 check. Fail prints GetLastError, so the failing
 * call's code shows.
 */
#include "bench/files/bench_files_platform.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace praxora::bench {

namespace {

// u8path reads the std::string as UTF-8, so non-ASCII names reach the W calls intact.
std::wstring Wide(const std::string& path) {
    return std::filesystem::u8path(path).wstring();
}

}  // namespace

const char* const kSystemValidatorName = "Windows";

void Fail(const char* what) {
    std::fprintf(stderr, "bench_files: %s failed (%lu)\n", what, GetLastError());
    std::exit(1);
}

std::string MakeBenchFolder() {
    const char* base = std::getenv("PRAXORA_BENCH_DIR");
    const std::filesystem::path parent =
        base != nullptr ? std::filesystem::u8path(base) : std::filesystem::temp_directory_path();
    // The name comes from the process id, not a random suffix. create_directories does not fail on
    // an existing folder, so such a folder is reused.
    const std::filesystem::path folder =
        parent / ("praxora-bench-" + std::to_string(GetCurrentProcessId()));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Fail("create the folder");
    }
    return folder.u8string();
}

void RawWrite(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates on each run. Share mode 0 keeps other opens out while writing.
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file) || !CloseHandle(file)) {
        Fail("raw write");
    }
}

void RawRead(const std::string& path) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
        Fail("raw open");
    }
    // The whole file is read with one ReadFile. Fewer bytes than its size counts as a failure.
    const auto length = static_cast<std::size_t>(size.QuadPart);
    std::unique_ptr<char[]> buffer(new char[length]);
    DWORD count = 0;
    if (!ReadFile(file, buffer.get(), static_cast<DWORD>(length), &count, nullptr) ||
        count != length) {
        Fail("raw read");
    }
    CloseHandle(file);
}

bool GiveSharedAccess(const std::string& path) {
    PSECURITY_DESCRIPTOR shared = nullptr;
    // The descriptor is parsed from SDDL, and only its DACL is applied. A parse failure returns
    // false before anything touches the file.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;;FA;;;SY)(A;;FA;;;OW)(A;;FR;;;WD)", SDDL_REVISION_1, &shared, nullptr)) {
        return false;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    // dacl points inside shared, so LocalFree must wait until SetNamedSecurityInfoW is done.
    // PROTECTED_DACL keeps the folder's inherited entries from being added.
    GetSecurityDescriptorDacl(shared, &present, &dacl, &defaulted);
    std::wstring wide = Wide(path);
    const bool set =
        SetNamedSecurityInfoW(&wide[0], SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    LocalFree(shared);
    return set;
}

// Read the access list and the attributes, as a save does before it replaces the file.
std::function<void()> AccessReadsOfASave(const std::string& path) {
    // The path is widened once, when the closure is built, so each timed call skips the
    // conversion.
    return [wide = Wide(path)] {
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        // The descriptor is allocated by the call and freed with LocalFree, and dacl points into
        // it. On failure nothing is allocated.
        if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &dacl, nullptr, &descriptor) == ERROR_SUCCESS) {
            LocalFree(descriptor);
        }
        GetFileAttributesW(wide.c_str());
    };
}

bool SystemValidates(const std::string& text) {
    // MB_ERR_INVALID_CHARS makes any invalid sequence return 0. With a null output buffer the call
    // only counts the wide characters and writes nothing.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

}  // namespace praxora::bench
