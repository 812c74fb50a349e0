// Windows side of the text files: atomic replacement with ReplaceFileW and reads that
// let others read but not write while the file is open.
//
// A save writes a named temporary file beside the target (private to the user, no
// sharing), flushes it with FlushFileBuffers, gives it the replaced file's access list
// and its hidden, system, archive and not-indexed attributes, and puts it in place with
// ReplaceFileW; a new record takes its name with MoveFileExW and write-through. The
// read-only attribute refuses a save, and so does a file another program has open for
// writing (InUse). Reads share reading only, and accept disk files only (not CON, NUL,
// pipes).
#include "storage/paths.h"
#include "storage/platform_files.h"
#include "storage/temp_names.h"
#include "storage/utf8_text_file.h"
#include "storage/win/win_calls.h"

#include <aclapi.h>
#include <bcrypt.h>

#include <vector>

namespace praxora {

void PrepareProcessForFileWrites() noexcept {
    // Nothing to do: Windows reports a write past any limit as a failed write.
}

}  // namespace praxora

namespace praxora::platform {

namespace {

constexpr int kTempNameAttempts = 100;
constexpr ULONGLONG kLeftoverAge = 60ULL * 10000000ULL;  // a minute, in 100 ns units
constexpr DWORD kLargestWrite = 1U << 30;
constexpr std::int64_t kUnixEpochSeconds = 11644473600LL;  // 1601 to 1970
constexpr std::uint64_t kTicksPerSecond = 10000000ULL;

std::uint64_t Combine(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

void FillIdentity(const BY_HANDLE_FILE_INFORMATION& info, FileIdentity& identity) {
    identity = FileIdentity{};
    identity.known = true;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = Combine(info.nFileIndexHigh, info.nFileIndexLow);
    identity.size = Combine(info.nFileSizeHigh, info.nFileSizeLow);
    const std::uint64_t ticks =
        Combine(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    identity.modifiedSeconds =
        static_cast<std::int64_t>(ticks / kTicksPerSecond) - kUnixEpochSeconds;
    identity.modifiedNanoseconds = static_cast<std::int64_t>(ticks % kTicksPerSecond) * 100;
}

// Opens whatever path names (links followed) only to look at it; folders too.
HANDLE OpenToLookAt(const std::wstring& path) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string RandomTempName() {
    unsigned char bytes[kTempRandomLength] = {};
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        FillFromSeed(bytes,
                     GetTickCount64() ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32));
    }
    return TempNameFromBytes(bytes);
}

// Removes what killed saves left in the folder: only names of our own pattern, only
// untouched for a minute, so a save that another instance runs now keeps its file.
void SweepLeftovers(const std::string& folder) {
    const std::wstring pattern = win::SystemPath(JoinPath(folder, kTempNamePrefix) + "*");
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    FILETIME now_time{};
    GetSystemTimeAsFileTime(&now_time);
    const std::uint64_t now = Combine(now_time.dwHighDateTime, now_time.dwLowDateTime);
    do {
        const std::string name = win::Narrow(found.cFileName);
        const std::uint64_t written =
            Combine(found.ftLastWriteTime.dwHighDateTime, found.ftLastWriteTime.dwLowDateTime);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !IsTempName(name) ||
            now < written + kLeftoverAge) {
            continue;
        }
        DeleteFileW(win::SystemPath(JoinPath(folder, name)).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool WriteAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > kLargestWrite ? kLargestWrite : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) {
            return false;
        }
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The new content in a temporary file beside the target, flushed and closed. On failure
// nothing of it is left.
// flush: on disk before it takes a name (a record); a lock file need not wait for that.
FileCause WriteTempFile(const std::string& folder, const ByteRun* runs, std::size_t count,
                        std::wstring& temp_path, DWORD attributes = FILE_ATTRIBUTE_NORMAL,
                        bool flush = true) {
    win::PrivateSecurity security;
    win::Handle file;
    for (int attempt = 0; attempt < kTempNameAttempts && !file.valid(); ++attempt) {
        temp_path = win::SystemPath(JoinPath(folder, RandomTempName()));
        // No sharing: nobody else opens it while it fills.
        file.Reset(CreateFileW(temp_path.c_str(), GENERIC_WRITE, 0, security.get(), CREATE_NEW,
                               attributes, nullptr));
        if (!file.valid() && GetLastError() != ERROR_FILE_EXISTS) {
            return win::FolderCauseOf(GetLastError());
        }
    }
    if (!file.valid()) {
        return FileCause::Other;
    }
    FileCause cause = FileCause::None;
    for (std::size_t i = 0; i < count && cause == FileCause::None; ++i) {
        if (!WriteAll(file.get(), runs[i].data, runs[i].size)) {
            cause = win::FileCauseOf(GetLastError());
        }
    }
    if (cause == FileCause::None && flush && !FlushFileBuffers(file.get())) {
        cause = win::FileCauseOf(GetLastError());
    }
    if (!file.Close() && cause == FileCause::None) {
        cause = win::FileCauseOf(GetLastError());
    }
    if (cause != FileCause::None) {
        DeleteFileW(temp_path.c_str());
    }
    return cause;
}

// The replaced file's access list and attributes, given to the new file before it takes
// the name. ReplaceFileW does the same on Windows itself; doing it first makes the
// outcome the same where the call is emulated, and a list that cannot be carried stops
// the save instead of changing who may read the record.
FileCause TakeOverAccess(const std::wstring& target, const std::wstring& temp) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return FileCause::AttributesNotKept;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    const SECURITY_INFORMATION which =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
    std::wstring temp_name = temp;
    const DWORD result = SetNamedSecurityInfoW(&temp_name[0], SE_FILE_OBJECT, which, nullptr,
                                               nullptr, dacl, nullptr);
    LocalFree(descriptor);
    if (result != ERROR_SUCCESS) {
        return FileCause::AttributesNotKept;
    }
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept) != 0) {
        SetFileAttributesW(temp.c_str(), attributes & kKept);
    }
    return FileCause::None;
}

// Whether the file that has the target's name is still the one the caller last knew, by
// CheckFileIdentity's rules, looked at right before it is replaced.
FileCause ConfirmExpected(const std::wstring& target, const FileIdentity& expected) {
    const win::Handle file(CreateFileW(target.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return expected.known ? FileCause::ChangedOnDisk : FileCause::None;
        }
        return FileCause::ChangedOnDisk;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!expected.known || !GetFileInformationByHandle(file.get(), &info)) {
        return FileCause::ChangedOnDisk;
    }
    FileIdentity seen;
    FillIdentity(info, seen);
    if (seen.size != expected.size || seen.modifiedSeconds != expected.modifiedSeconds ||
        seen.modifiedNanoseconds != expected.modifiedNanoseconds) {
        return FileCause::ChangedOnDisk;
    }
    if (expected.hashed) {
        ContentHasher hasher;
        std::vector<char> block(std::size_t{64} * 1024);
        for (;;) {
            DWORD count = 0;
            if (!ReadFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &count,
                          nullptr)) {
                return FileCause::ChangedOnDisk;
            }
            if (count == 0) {
                break;
            }
            hasher.Add(block.data(), count);
        }
        if (hasher.Value() != expected.contentHash) {
            return FileCause::ChangedOnDisk;
        }
    }
    return FileCause::None;
}

// What ReplaceFileW's own failures mean for the target.
FileCause PutInPlace(const std::wstring& temp, const std::wstring& target, bool exists) {
    if (!exists) {
        if (MoveFileExW(temp.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return FileCause::None;
        }
        return win::FolderCauseOf(GetLastError());
    }
    // ReplaceFileW carries the replaced file's security, attributes, streams and
    // creation time to the new content, and keeps its name's identity for the shell.
    if (ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
        return FileCause::None;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        // The replaced file is gone and the new content, whole and flushed, still has
        // its temporary name: give it the target's name.
        if (MoveFileExW(temp.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return FileCause::None;
        }
        return win::FolderCauseOf(GetLastError());
    }
    if (error == ERROR_UNABLE_TO_REMOVE_REPLACED) {
        return FileCause::InUse;  // another program has it open without sharing
    }
    return win::FolderCauseOf(error);
}

}  // namespace

FileCause ReplaceFileAtomically(const std::string& path, const ByteRun* runs, std::size_t count,
                                StagingFile /*staging: Windows always names its file*/,
                                FileIdentity* written, const FileIdentity* expected) {
    if (path.empty()) {
        return FileCause::Missing;
    }
    std::wstring target = win::SystemPath(path);
    std::string target_utf8 = path;
    bool exists = false;
    {
        const win::Handle existing(OpenToLookAt(target));
        if (existing.valid()) {
            BY_HANDLE_FILE_INFORMATION info{};
            if (!GetFileInformationByHandle(existing.get(), &info)) {
                return win::FileCauseOf(GetLastError());
            }
            if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                GetFileType(existing.get()) != FILE_TYPE_DISK) {
                return FileCause::NotRegularFile;
            }
            // A user who marked the record read-only meant it.
            if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
                return FileCause::ReadOnly;
            }
            // A symbolic link keeps pointing at the file: the file is what is replaced.
            std::wstring final_path(MAX_PATH, L'\0');
            DWORD length = GetFinalPathNameByHandleW(existing.get(), &final_path[0],
                                                     static_cast<DWORD>(final_path.size()), 0);
            if (length >= final_path.size()) {
                final_path.resize(length + 1);
                length = GetFinalPathNameByHandleW(existing.get(), &final_path[0],
                                                   static_cast<DWORD>(final_path.size()), 0);
            }
            if (length > 0 && length < final_path.size()) {
                final_path.resize(length);
                target_utf8 = win::PathFromSystem(final_path);
                target = win::SystemPath(target_utf8);
            }
            exists = true;
        } else {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND) {
                return win::FolderCauseOf(error);
            }
        }
    }
    if (exists) {
        // Whether this user may write it, and whether another program has it open for
        // writing, before anything is written.
        const win::Handle probe(CreateFileW(target.c_str(), GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid()) {
            return win::FileCauseOf(GetLastError());
        }
    }

    const std::string folder = RemoveLastComponent(target_utf8);
    const std::string folder_or_current = folder.empty() ? std::string(".") : folder;
    SweepLeftovers(folder_or_current);
    std::wstring temp;
    if (const FileCause cause = WriteTempFile(folder_or_current, runs, count, temp);
        cause != FileCause::None) {
        return cause;
    }
    if (exists) {
        if (const FileCause cause = TakeOverAccess(target, temp); cause != FileCause::None) {
            DeleteFileW(temp.c_str());
            return cause;
        }
    }
    // The last look at the target comes after the whole write, right before it is replaced.
    if (expected != nullptr) {
        if (const FileCause cause = ConfirmExpected(target, *expected); cause != FileCause::None) {
            DeleteFileW(temp.c_str());
            return cause;
        }
    }
    // Held across the replacement so that the identity kept is the written file's, not
    // whatever has the name by the time it is looked at.
    const win::Handle staged(OpenToLookAt(temp));
    if (const FileCause cause = PutInPlace(temp, target, exists); cause != FileCause::None) {
        DeleteFileW(temp.c_str());
        return cause;
    }
    if (written != nullptr) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (staged.valid() && GetFileInformationByHandle(staged.get(), &info)) {
            FillIdentity(info, *written);
            // Some systems tell a renamed file's volume only by its name: the name's
            // status then, while it is still the file written.
            FileIdentity named;
            if (IdentifyPath(target_utf8, named) == FileCause::None &&
                named.inode == written->inode && named.size == written->size) {
                *written = named;
            }
            written->linkTarget = LinkTargetOf(path);
        } else {
            *written = FileIdentity{};
        }
    }
    return FileCause::None;
}

void SweepLeftoverTemporaries(const std::string& path) noexcept {
    try {
        const std::string folder = RemoveLastComponent(path);
        SweepLeftovers(folder.empty() ? std::string(".") : folder);
    } catch (...) {
        // Nothing is lost by leaving them: the next save sweeps again.
    }
}

FileCause IdentifyPath(const std::string& path, FileIdentity& identity) {
    identity = FileIdentity{};
    if (path.empty()) {
        return FileCause::Missing;
    }
    const win::Handle file(OpenToLookAt(win::SystemPath(path)));
    if (!file.valid()) {
        return win::FileCauseOf(GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        return win::FileCauseOf(GetLastError());
    }
    FillIdentity(info, identity);
    return FileCause::None;
}

FileCause WritePrivateFileAtomically(const std::string& path, const std::string& bytes) {
    if (path.empty()) {
        return FileCause::Missing;
    }
    const std::string folder = RemoveLastComponent(path);
    const ByteRun run{bytes.data(), bytes.size()};
    std::wstring temp;
    if (const FileCause cause = WriteTempFile(folder.empty() ? "." : folder, &run, 1, temp,
                                              FILE_ATTRIBUTE_HIDDEN, false);
        cause != FileCause::None) {
        return cause;
    }
    // The move replaces whatever has the name, a link included, and follows nothing.
    if (!MoveFileExW(temp.c_str(), win::SystemPath(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const FileCause cause = win::FolderCauseOf(GetLastError());
        DeleteFileW(temp.c_str());
        return cause;
    }
    return FileCause::None;
}

bool RemoveName(const std::string& path) {
    return !path.empty() && DeleteFileW(win::SystemPath(path).c_str()) != 0;
}

std::string LinkTargetOf(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const std::wstring wide = win::SystemPath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return {};
    }
    const win::Handle file(OpenToLookAt(wide));
    if (!file.valid()) {
        return {};
    }
    std::wstring final_path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file.get(), &final_path[0],
                                             static_cast<DWORD>(final_path.size()), 0);
    if (length >= final_path.size()) {
        final_path.resize(length + 1);
        length = GetFinalPathNameByHandleW(file.get(), &final_path[0],
                                           static_cast<DWORD>(final_path.size()), 0);
    }
    if (length == 0 || length >= final_path.size()) {
        return {};
    }
    final_path.resize(length);
    return win::PathFromSystem(final_path);
}

ReadOnlyFile::~ReadOnlyFile() {
    if (m_handle != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    }
}

FileCause ReadOnlyFile::Open(const std::string& path) {
    if (path.empty()) {
        return FileCause::Missing;
    }
    const std::wstring wide = win::SystemPath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileCause::NotRegularFile;
    }
    // Others may read while it is open, but not write; one that writes it now keeps it.
    win::Handle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                 nullptr));
    if (!file.valid()) {
        return win::FileCauseOf(GetLastError());
    }
    // Devices (CON, NUL, COM1) and pipes open like files; only disk files are records.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return FileCause::NotRegularFile;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) {
        return FileCause::Other;
    }
    m_size = static_cast<std::uint64_t>(size.QuadPart);
    m_handle = reinterpret_cast<std::intptr_t>(file.get());
    static_cast<void>(file.Release());
    return FileCause::None;
}

bool ReadOnlyFile::Identify(FileIdentity& identity) const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (m_handle == -1 || !GetFileInformationByHandle(reinterpret_cast<HANDLE>(m_handle), &info)) {
        return false;
    }
    FillIdentity(info, identity);
    return true;
}

std::int64_t ReadOnlyFile::Read(char* buffer, std::size_t size) {
    if (m_handle == -1) {
        return -1;
    }
    const DWORD chunk = size > kLargestWrite ? kLargestWrite : static_cast<DWORD>(size);
    DWORD count = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), buffer, chunk, &count, nullptr)) {
        return -1;
    }
    return count;
}

}  // namespace praxora::platform
