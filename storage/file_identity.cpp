#include "storage/file_identity.h"

#include "storage/platform_files.h"

#include <memory>
#include <string>

namespace praxora {

namespace {

constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
constexpr std::size_t kHashBlock = std::size_t{64} * 1024;

// The whole file's bytes through the hasher; false when it cannot be read to its end.
bool HashFile(const std::string& path, std::uint64_t& value) {
    platform::ReadOnlyFile file;
    if (file.Open(path) != FileCause::None) {
        return false;
    }
    ContentHasher hasher;
    const std::unique_ptr<char[]> block(new char[kHashBlock]);
    for (;;) {
        const std::int64_t count = file.Read(block.get(), kHashBlock);
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            break;
        }
        hasher.Add(block.get(), static_cast<std::size_t>(count));
    }
    value = hasher.Value();
    return true;
}

bool SameSizeAndTime(const FileIdentity& a, const FileIdentity& b) {
    return a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
           a.modifiedNanoseconds == b.modifiedNanoseconds;
}

}  // namespace

// FNV-1a: byte by byte, so the pieces' boundaries cannot matter. Only files on coarse
// file systems are hashed, and those are sticks and shares far slower than this.
void ContentHasher::Add(const char* data, std::size_t size) {
    std::uint64_t value = m_value;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value ^ static_cast<unsigned char>(data[i])) * kFnvPrime;
    }
    m_value = value;
}

FileChange CheckFileIdentity(const std::string& path, const FileIdentity& identity) noexcept {
    try {
        FileIdentity now;
        const FileCause cause = platform::IdentifyPath(path, now);
        if (cause == FileCause::Missing) {
            return FileChange::Missing;
        }
        if (cause != FileCause::None || !identity.known) {
            return FileChange::Changed;  // cannot be confirmed, so not to be overwritten blindly
        }
        // A name turned into a link, or a link turned to another file, leads elsewhere.
        const std::string link_target = platform::LinkTargetOf(path);
        if (!link_target.empty() && link_target != identity.linkTarget) {
            return FileChange::LinkedElsewhere;
        }
        const bool same_file = now.device == identity.device && now.inode == identity.inode;
        if (!SameSizeAndTime(now, identity)) {
            return same_file ? FileChange::Changed : FileChange::Replaced;
        }
        if (identity.hashed) {
            std::uint64_t hash = 0;
            if (!HashFile(path, hash) || hash != identity.contentHash) {
                return same_file ? FileChange::Changed : FileChange::Replaced;
            }
        }
        return FileChange::Unchanged;
    } catch (...) {
        return FileChange::Changed;
    }
}

std::string LinkedTarget(const std::string& path) noexcept {
    try {
        return platform::LinkTargetOf(path);
    } catch (...) {
        return {};
    }
}

}  // namespace praxora
