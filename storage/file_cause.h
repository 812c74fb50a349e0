#pragma once

// Why a file could not be read or written, in terms a user can act on. The storage
// functions report it; the host turns it into the second line of its message with
// FileCauseSentence. It never carries patient text or system error numbers.
namespace praxora {

enum class FileCause {
    None,                   // no failure
    ReadOnly,               // the file has no write permission for anyone
    ReadOnlyFileSystem,     // the disk, stick or share is mounted read-only
    NoPermissionForFile,    // the user may not read or write this file
    NoPermissionForFolder,  // the user may not create or replace files in its folder
    DiskFull,               // no space left, or the user's quota is used up
    TooLarge,               // over the 16 MiB a record may have
    NotRegularFile,         // a folder, pipe, socket or device
    Missing,                // the file or its folder does not exist
    AttributesNotKept,      // its access list or extended attributes could not be carried
    InUse,                  // another program has it open in a way that excludes this one
    ChangedOnDisk,          // someone else saved the file since it was last read or written
    OverSystemSizeLimit,    // the system's limit on file sizes for this user (EFBIG)
    Other,                  // anything else (an I/O error, a broken share...)
};

// One plain English sentence for the cause, ending in a full stop, e.g. "The file is
// read-only."; empty for FileCause::None.
const char* FileCauseSentence(FileCause cause) noexcept;

}  // namespace praxora
