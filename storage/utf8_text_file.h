#pragma once

#include <cstddef>
#include <string>

#include "storage/file_cause.h"
#include "storage/file_identity.h"

// Record and defaults files: a UTF-8 text behind a byte order mark (EF BB BF), nothing
// else. Texts in memory are UTF-8 as well. Neither function throws or reports anything;
// the caller decides what the user is told.
namespace praxora {

// Largest file ReadUtf8TextFile accepts, counted over the whole file, mark included.
inline constexpr std::size_t kMaxUtf8TextFileSize = std::size_t{16} * 1024 * 1024;

// Stores the mark and the text. Malformed UTF-8 in the text is written as U+FFFD; a NUL
// byte is written as it is. The target is replaced atomically: after false the earlier
// file is untouched. A new file is private to the user; a replaced one keeps who may
// read it and its attributes (platform_files.h), and is not replaced when they cannot
// be kept; a link keeps pointing at the replaced file. A file the user may not write,
// or one the user marked read-only, is not replaced.
bool WriteUtf8TextFile(const std::string& path, const std::string& text) noexcept;

// WriteUtf8TextFileWithCause that tells why it failed (FileCause::None on success) and,
// when written is given, fills it with the identity of the file just written (taken from
// the file itself, not from whatever has the name by then): what a later
// CheckFileIdentity compares with before the next save over it. After a failure,
// written is left as it was.
// With expected given, the file at path is compared with it once more right before it is
// replaced; when it has changed (another workstation saved meanwhile) nothing is replaced
// and the cause is ChangedOnDisk. An expected identity that is not known means that no
// file may have the name yet. written and expected may be the same object.
FileCause WriteUtf8TextFileWithCause(const std::string& path, const std::string& text,
                                     FileIdentity* written = nullptr,
                                     const FileIdentity* expected = nullptr) noexcept;

// Removes what saves beside path left when they were stopped (a kill, a power cut) and no
// running save still holds: called when a record is opened, so that a whole copy of a
// record does not wait beside it for the next save there. Failures are ignored.
void RemoveLeftoversBeside(const std::string& path) noexcept;

// Makes a write beyond the process's file size limit fail instead of killing the
// process. Call once at start-up, before any thread is started.
void PrepareProcessForFileWrites() noexcept;

// Loads a regular file of at most kMaxUtf8TextFileSize bytes into text, without one
// leading mark. Each malformed sequence becomes U+FFFD; NUL bytes stay. Anything other
// than a regular file (folder, pipe, socket, device) is refused without blocking. The
// text is emptied first, so it is empty after false.
bool ReadUtf8TextFile(const std::string& path, std::string& text) noexcept;

// ReadUtf8TextFile that tells why it failed (FileCause::None on success; TooLarge past
// kMaxUtf8TextFileSize) and, when read is given, fills it with the identity of the file
// as it was read; after a failure it identifies nothing (known is false).
FileCause ReadUtf8TextFileWithCause(const std::string& path, std::string& text,
                                    FileIdentity* read = nullptr) noexcept;

}  // namespace praxora
