// Windows side of the user's own folders: the folder is made with an access list for the
// user alone (CreateFolderTree) and must be no reparse point; files are opened without
// following reparse points.
#include "storage/platform_folders.h"
#include "storage/platform_private_files.h"
#include "storage/win/win_calls.h"

namespace praxora::platform {

namespace {

// Each ReadFile request is capped at 1 GiB so its count fits a DWORD; a 2.5 GiB file, if the limit
// allowed it, would take three reads of 1, 1 and 0.5 GiB.
constexpr DWORD kLargestRead = 1U << 30;

}  // namespace

// An empty path is refused before anything is created; otherwise the folder is judged only by the
// attributes of the final path.
PrivateFolderState PreparePrivateFolder(const std::string& path) {
    if (path.empty()) {
        return PrivateFolderState::Unusable;
    }
    // No outcome of the creation is checked here; a folder that already existed, or one that could
    // not be made, is judged by the attribute query below.
    CreateFolderTree(path);
    const DWORD attributes = GetFileAttributesW(win::SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return PrivateFolderState::Unusable;
    }
    // Tested before the directory bit, since a junction to a folder carries that bit as well.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return PrivateFolderState::NotOwned;  // a junction or link to somewhere else
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PrivateFolderState::Ready
                                                        : PrivateFolderState::Unusable;
}

// Only a not-found error counts as Missing; any other failed query, such as access denied, makes
// the path Foreign, as does a folder or a reparse point.
OwnFileState CheckOwnFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win::SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? OwnFileState::Missing
                   : OwnFileState::Foreign;
    }
    return (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0
               ? OwnFileState::Own
               : OwnFileState::Foreign;
}

// Both outputs are cleared first, so every failure leaves bytes empty and size 0, except TooLarge,
// which reports the real size.
FileCause ReadOwnFile(const std::string& path, std::size_t limit, std::string& bytes,
                      std::uint64_t& size) {
    bytes.clear();
    size = 0;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the attribute
    // check below sees and rejects it; sharing only reads makes the open fail while another handle
    // is writing.
    const win::Handle file(CreateFileW(win::SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr));
    if (!file.valid()) {
        return win::FileCauseOf(GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        return FileCause::Other;
    }
    // The file-type test turns away pipes and devices, which can carry neither flag.
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        GetFileType(file.get()) != FILE_TYPE_DISK) {
        return FileCause::NotRegularFile;
    }
    // The size comes from two 32-bit halves: high 1 and low 5 give 4294967301.
    const std::uint64_t file_size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // With limit 1000, a 1001-byte file returns TooLarge, size 1001 and empty bytes.
    if (file_size > limit) {
        size = file_size;
        return FileCause::TooLarge;
    }
    bytes.resize(static_cast<std::size_t>(file_size));
    std::size_t filled = 0;
    // A single ReadFile may return fewer bytes than asked for, so reading repeats until the buffer
    // is full.
    while (filled < bytes.size()) {
        const std::size_t left = bytes.size() - filled;
        DWORD count = 0;
        if (!ReadFile(file.get(), &bytes[filled],
                      left > kLargestRead ? kLargestRead : static_cast<DWORD>(left), &count,
                      nullptr)) {
            bytes.clear();
            return FileCause::Other;
        }
        // A zero count means end of file, as when the file shrank after its size was read; 100
        // expected and 60 read returns 60 bytes with FileCause::None.
        if (count == 0) {
            break;
        }
        filled += count;
    }
    bytes.resize(filled);
    return FileCause::None;
}

}  // namespace praxora::platform
