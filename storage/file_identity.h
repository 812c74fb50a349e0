#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Which file a path named when the program last read or wrote it, so that a later save
// can tell whether someone else changed it meanwhile (another workstation, another
// program). Captured by ReadUtf8TextFileWithCause and WriteUtf8TextFileWithCause.
//
// The record document keeps one for its bound file (RecordDocument::Identity):
//   Open:  ReadUtf8TextFileWithCause(path, text, &identity)
//   Save:  if CheckFileIdentity(path, identity) is not Unchanged, ask first; then
//          WriteUtf8TextFileWithCause(path, text, &written, &identity), which checks
//          again right before the file is replaced
//   Save As, New: the identity of the new file, or FileIdentity{} when there is none.
namespace praxora {

struct FileIdentity {
    bool known = false;  // false: nothing captured; every check says Changed
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    // Only where the file system keeps whole seconds or coarser (FAT sticks, some
    // shares), which a second write within the same second would not change: a hash of
    // the file's bytes. Zero and unused elsewhere.
    bool hashed = false;
    std::uint64_t contentHash = 0;
    // The file the path led to through a symbolic link when it was captured; empty when
    // the path named the file itself.
    std::string linkTarget;
};

enum class FileChange {
    Unchanged,  // the same file with the same content as far as can be told
    Changed,    // the same file, written since (or it cannot be examined)
    Replaced,   // another file now has this name (an atomic save by another program)
    Missing,    // nothing has this name any more
    // The name is now a symbolic link that leads to another file than the one identified
    // (another patient's record, say): saving would write into that file.
    // LinkedTarget(path) tells which.
    LinkedElsewhere,
};

// Whether the file at path is still the one identified. One stat in the common case;
// where times are coarse and size and time match, the file is read and hashed as well.
// A different device or inode number with the same size, time (and hash) counts as
// Unchanged: shares and re-plugged sticks renumber files that nobody touched.
// A link that already led to the file when it was captured keeps leading to it: that
// file is checked as any other.
FileChange CheckFileIdentity(const std::string& path, const FileIdentity& identity) noexcept;

// The file path leads to through symbolic links, for telling the user where a save would
// go; empty when path is no symbolic link.
std::string LinkedTarget(const std::string& path) noexcept;

// Hash of a byte stream fed in pieces; the pieces' boundaries do not matter.
class ContentHasher {
public:
    void Add(const char* data, std::size_t size);
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 14695981039346656037ULL;
};

// True where the file system's times cannot tell two writes within one second apart.
inline bool HasCoarseTime(const FileIdentity& identity) {
    return identity.modifiedNanoseconds == 0;
}

}  // namespace praxora
