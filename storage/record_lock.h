#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Tells that a record is already open in another Praxora window or on another
// workstation. Whoever opens a record leaves a small hidden file beside it,
// ".<record file name>.lock", private to the user, holding who has it open, where, in
// which process and since when; never anything of the record. It is advice, not a lock
// the system enforces: a user told that someone else has the record may still open it.
//
// At Open: FindOtherHolder(path) first, to tell the user; then Take(path).
// At Close: Release(), or let the object go.
namespace praxora {

// Who holds a record's lock file. user and host are empty when its file could not be
// read (a lock of someone unknown).
struct RecordHolder {
    std::string user;
    std::string host;
    std::int64_t sinceMs = 0;  // milliseconds since 1970, UTC
};

// Lock files older than this are left over by a workstation that went away.
inline constexpr std::int64_t kRecordLockStaleMs = std::int64_t{12} * 60 * 60 * 1000;

// The lock file's path beside the record: "<folder>/.<name>.lock".
std::string RecordLockPath(const std::string& recordPath);

// The holder of the record's lock file, unless it is this process, a process of this
// computer that has ended, or the file is older than kRecordLockStaleMs. A lock file
// younger than that which cannot be read or understood counts as held by someone
// unknown. No lock file: nullopt.
std::optional<RecordHolder> FindOtherHolder(const std::string& recordPath) noexcept;

class RecordLock {
public:
    RecordLock() = default;
    ~RecordLock();
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // Writes this process's lock file beside the record in one step, over any other
    // (the user chose to open the record anyway); releases one held before. False when
    // the file cannot be written (a read-only folder): the record opens without a lock.
    bool Take(const std::string& recordPath) noexcept;

    // Removes the lock file if it is still the one this object wrote.
    void Release() noexcept;

    bool IsHeld() const { return !m_path.empty(); }

private:
    std::string m_path;     // of the lock file; empty when none is held
    std::string m_content;  // what was written, to know it is still ours
};

}  // namespace praxora
