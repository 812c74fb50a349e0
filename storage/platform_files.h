#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/file_cause.h"
#include "storage/file_identity.h"

// What the text files need from the operating system. Implemented once per OS.
namespace praxora::platform {

struct ByteRun {
    const char* data;
    std::size_t size;
};

// Where the new content waits until it takes the target's name. Automatic lets the
// system's file choose (an unnamed file where the file system has them); Named always
// uses a short named file beside the target.
enum class StagingFile { Automatic, Named };

// Name prefix of the named temporary files. A crash can leave one behind; the next
// replacement in that folder removes those older than a minute.
inline constexpr char kTempNamePrefix[] = ".praxora-";

// Writes the runs, one after another, to a new file beside the target, flushes it to
// disk and puts it in the target's place in one step, so the target is always either
// the old or the new content. On any failure the new file is removed at once and the
// target is as it was. The new file is private to the user until it holds the whole
// content; then it takes the replaced file's access (its permissions and access list)
// and attributes. What cannot be carried of the access fails the save
// (AttributesNotKept), so a save never gives access to anyone new. A link is followed:
// what it points to is replaced and the link stays. An existing target that is not a
// regular file, that the user may not write, or that the user marked read-only is
// refused. When written is given and the save succeeds, it receives the identity of the
// new file, taken from the file itself. When expected is given, the file that has the
// name must still be that one (by CheckFileIdentity's rules) right before it is replaced,
// or nothing is replaced and the cause is ChangedOnDisk; an expected identity that is not
// known means no file may have the name. What each system carries and how is said in
// its file.
FileCause ReplaceFileAtomically(const std::string& path, const ByteRun* runs, std::size_t count,
                                StagingFile staging = StagingFile::Automatic,
                                FileIdentity* written = nullptr,
                                const FileIdentity* expected = nullptr);

// Writes bytes to a new file beside path, readable by the user only (and hidden where
// the system has such an attribute), and renames it to path in one step. A link at path
// is replaced, never followed. Meant for small files of the program's own.
FileCause WritePrivateFileAtomically(const std::string& path, const std::string& bytes);

// Removes the name itself (a link, not what it points to); false when it stays.
bool RemoveName(const std::string& path);

// Removes the temporary files that saves in the folder holding path left behind when
// they were stopped (a kill, a power cut) and that no running save still holds, as every
// save in that folder does first. Called when a record there is opened, so that a copy of
// a record never waits for the next save to go. Failures are ignored.
void SweepLeftoverTemporaries(const std::string& path) noexcept;

// The identity of whatever path names now (links followed), without its hash.
// FileCause::Missing when nothing has that name.
FileCause IdentifyPath(const std::string& path, FileIdentity& identity);

// Where path leads when it is a symbolic link, through every further link; empty when
// path is no link (or cannot be followed).
std::string LinkTargetOf(const std::string& path);

// An existing regular file open for reading; closed when destroyed.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens the file; a folder, pipe, socket or device is refused, without blocking. While
    // it is open others may read the file but not write it, where the system can say so.
    FileCause Open(const std::string& path);

    // The open file's identity now, without its hash; false when it cannot be told.
    bool Identify(FileIdentity& identity) const;

    // The size when the file was opened; it may change while it is read.
    std::uint64_t Size() const { return m_size; }

    // Reads up to size bytes: the count read, 0 at the end of the file, -1 on failure.
    std::int64_t Read(char* buffer, std::size_t size);

private:
    std::intptr_t m_handle = -1;
    std::uint64_t m_size = 0;
};

}  // namespace praxora::platform
