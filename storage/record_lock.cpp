/*
 * Writes and reads the hidden lock file beside a record in a fixed line format: a magic line, then
 * user, host, pid and since lines, in that order. Take formats this process's holder, writes it in
 * one step and keeps the exact bytes in m_content, so that Release can later remove the file only
 * while its bytes still equal them. FindOtherHolder reads the file back under a size cap and
 * parses it strictly. It then drops holders that are stale, this very process, or a process of
 * this computer that has ended.
 */
#include "storage/record_lock.h"

#include <chrono>
#include <utility>

#include "storage/paths.h"
#include "storage/platform_files.h"
#include "storage/platform_process.h"

namespace praxora {

namespace {

constexpr char kMagic[] = "praxora-record-lock 1\n";
constexpr char kUserKey[] = "user ";
constexpr char kHostKey[] = "host ";
constexpr char kProcessKey[] = "pid ";
constexpr char kSinceKey[] = "since ";
constexpr std::size_t kMaxLockFileSize = 4096;  // a real one is some 100 bytes

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A name on one line: control characters would break the format.
std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Bytes below 0x20 and DEL are dropped, so a name holding a line break cannot add a line
        // to the file; bytes of 0x80 and up are kept.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
        }
    }
    return out;
}

// Reads one "key value" line that starts at at. With at on "pid 42\n", value becomes "42" and at
// moves past the newline. A line that lacks its key or its newline returns false and leaves at
// unchanged.
bool TakeLine(const std::string& text, std::size_t& at, const std::string& key,
              std::string& value) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos || text.compare(at, key.size(), key) != 0) {
        return false;
    }
    value = text.substr(at + key.size(), end - at - key.size());
    at = end + 1;
    return true;
}

bool ParseNumber(const std::string& text, std::uint64_t& number) {
    // At most nineteen digits keeps the value below 10^19, which fits in 64 unsigned bits, so the
    // loop cannot overflow; an empty text, a sign or any other non-digit is refused.
    if (text.empty() || text.size() > 19) {
        return false;
    }
    number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

struct LockContent {
    RecordHolder holder;
    std::uint64_t process = 0;
};

std::string Format(const LockContent& content) {
    return std::string(kMagic) + kUserKey + OneLine(content.holder.user) + '\n' + kHostKey +
           OneLine(content.holder.host) + '\n' + kProcessKey + std::to_string(content.process) +
           '\n' + kSinceKey + std::to_string(content.holder.sinceMs) + '\n';
}

bool Parse(const std::string& text, LockContent& content) {
    const std::string magic = kMagic;
    if (text.compare(0, magic.size(), magic) != 0) {
        return false;
    }
    std::size_t at = magic.size();
    std::string process;
    std::string since;
    std::uint64_t since_number = 0;
    // The four lines must come in this exact order and must be the whole rest of the text, since
    // at has to reach the end; an extra trailing line makes the file count as not understood.
    if (!TakeLine(text, at, kUserKey, content.holder.user) ||
        !TakeLine(text, at, kHostKey, content.holder.host) ||
        !TakeLine(text, at, kProcessKey, process) || !TakeLine(text, at, kSinceKey, since) ||
        at != text.size() || !ParseNumber(process, content.process) ||
        !ParseNumber(since, since_number)) {
        return false;
    }
    content.holder.sinceMs = static_cast<std::int64_t>(since_number);
    return true;
}

std::int64_t ModifiedMs(const FileIdentity& identity) {
    // For example, 12 seconds and 345,678,901 nanoseconds give 12345 ms.
    return identity.modifiedSeconds * 1000 + identity.modifiedNanoseconds / 1000000;
}

// The lock file's bytes and when it was last written; false when it cannot be read.
bool ReadLockFile(const std::string& path, std::string& text, std::int64_t& writtenMs) {
    platform::ReadOnlyFile file;
    if (file.Open(path) != FileCause::None || file.Size() > kMaxLockFileSize) {
        return false;
    }
    // The buffer is one byte larger than the cap, so a file that grew past 4096 bytes after its
    // size was checked reaches filled > kMaxLockFileSize and is refused.
    text.resize(kMaxLockFileSize + 1);
    std::size_t filled = 0;
    for (;;) {
        const std::int64_t count = file.Read(&text[filled], text.size() - filled);
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
        if (filled > kMaxLockFileSize) {
            return false;
        }
    }
    text.resize(filled);
    FileIdentity identity;
    // The write time is taken from the same open file that was read, not from a second look at the
    // path.
    if (!file.Identify(identity)) {
        return false;
    }
    writtenMs = ModifiedMs(identity);
    return true;
}

}  // namespace

std::string RecordLockPath(const std::string& recordPath) {
    // For "/d/r.px" this gives "/d/.r.px.lock"; when the folder part comes back empty, the bare
    // ".r.px.lock" is used.
    const std::string name = "." + FileNameOf(recordPath) + ".lock";
    const std::string folder = RemoveLastComponent(recordPath);
    return folder.empty() ? name : JoinPath(folder, name);
}

std::optional<RecordHolder> FindOtherHolder(const std::string& recordPath) noexcept {
    try {
        if (recordPath.empty()) {
            return std::nullopt;
        }
        const std::string path = RecordLockPath(recordPath);
        FileIdentity seen;
        // Any failure to look at the path, not only its absence, is taken as no holder.
        if (platform::IdentifyPath(path, seen) != FileCause::None) {
            return std::nullopt;  // none (or the folder cannot be looked into)
        }
        const std::int64_t now = NowMs();
        std::string text;
        std::int64_t written_ms = 0;
        LockContent content;
        if (!ReadLockFile(path, text, written_ms) || !Parse(text, content)) {
            // A file that cannot be read or parsed is aged by the time IdentifyPath saw. While it
            // is younger than kRecordLockStaleMs, it is reported with an empty user and host and
            // that time as sinceMs.
            const std::int64_t seen_ms = ModifiedMs(seen);
            if (now - seen_ms > kRecordLockStaleMs) {
                return std::nullopt;
            }
            return RecordHolder{{}, {}, seen_ms};
        }
        if (now - written_ms > kRecordLockStaleMs) {
            return std::nullopt;
        }
        // Process checks are possible only on this computer; a holder on another host is reported
        // whatever the state of its process.
        if (content.holder.host == platform::ComputerName()) {
            if (content.process == platform::CurrentProcessId() ||
                !platform::IsProcessRunning(content.process)) {
                return std::nullopt;
            }
        }
        return content.holder;
    } catch (...) {
        return std::nullopt;
    }
}

RecordLock::~RecordLock() {
    Release();
}

bool RecordLock::Take(const std::string& recordPath) noexcept {
    // Releasing first removes this object's earlier lock file, if that file is still its own,
    // before a new one is written.
    Release();
    try {
        if (recordPath.empty()) {
            return false;
        }
        LockContent content;
        content.holder = {platform::CurrentUserName(), platform::ComputerName(), NowMs()};
        content.process = platform::CurrentProcessId();
        std::string path = RecordLockPath(recordPath);
        std::string text = Format(content);
        if (platform::WritePrivateFileAtomically(path, text) != FileCause::None) {
            return false;
        }
        m_path = std::move(path);
        m_content = std::move(text);
        return true;
    } catch (...) {
        return false;
    }
}

void RecordLock::Release() noexcept {
    if (m_path.empty()) {
        return;
    }
    try {
        // Someone who opened the record after us wrote their own: theirs stays.
        std::string text;
        std::int64_t written_ms = 0;
        // The whole content is compared, and it holds this process's pid and the time in
        // milliseconds, so a file written by another open of the record differs.
        if (ReadLockFile(m_path, text, written_ms) && text == m_content) {
            platform::RemoveName(m_path);
        }
    } catch (...) {
    }
    // These are cleared even when removal was skipped or threw, so IsHeld turns false and a second
    // Release does nothing.
    m_path.clear();
    m_content.clear();
}

}  // namespace praxora
