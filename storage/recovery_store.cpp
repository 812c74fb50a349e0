/*
 * Keeps crash-recovery copies of records in a private folder named Recovery under the application
 * data folder. Each program picks a random 16-hex-digit id, holds an flock on "<id>.lock" for its
 * whole life, and writes copies named "<id>-<n>.recovery". A copy's text is a header with the
 * escaped bound path and change time, followed by the record itself. Open must succeed before
 * NewCopyPath, Write or AdoptOrphans do anything. AdoptOrphans takes over copies whose owner's
 * lock is no longer held, renaming and rewriting them under this id and freeing the old lock. The
 * destructor removes this program's lock file only when none of its copies remain.
 */
#include "storage/recovery_store.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "storage/data_folders.h"
#include "storage/paths.h"
#include "storage/platform_folders.h"
#include "storage/platform_private_files.h"
#include "storage/utf8_codec.h"
#include "storage/utf8_text_file.h"

namespace praxora {

namespace {

namespace fs = std::filesystem;

constexpr char kRecoveryFolder[] = "Recovery";
constexpr char kLockSuffix[] = ".lock";
constexpr char kCopySuffix[] = ".recovery";
constexpr char kMagic[] = "praxora-recovery 1\n";
constexpr char kPathKey[] = "path ";
constexpr char kChangedKey[] = "changed ";
constexpr char kMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kMarkSize = 3;

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Copies are "<id>-<n>.recovery" beside the owner's "<id>.lock"; ids hold no "-".
std::string OwnerIdOf(const std::string& copyName) {
    // Splits at the first dash: "ab-3.recovery" gives "ab", while a name with no dash, such as a
    // lock file's, gives an empty id.
    const size_t dash = copyName.find('-');
    return dash == std::string::npos ? std::string() : copyName.substr(0, dash);
}

// Makes 16 lowercase hex digits from one 64-bit draw, seeded by random_device mixed with the
// steady clock. The low four bits become the first digit, so bits ending in 0x2F start the id with
// "f2". The id never holds a dash, which OwnerIdOf relies on.
std::string RandomId() {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::mt19937_64 generator(device() ^ static_cast<std::uint64_t>(now));
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    std::uint64_t bits = generator();
    for (int i = 0; i < 16; ++i) {
        id += kDigits[bits & 0xF];
        bits >>= 4;
    }
    return id;
}

// Paths may hold a line break; "%" and the two line-end bytes are escaped.
std::string EscapeLine(const std::string& text) {
    // For example, "a%b" followed by a line break becomes "a%25b%0A"; escaping "%" itself is what
    // lets UnescapeLine reverse the mapping.
    std::string out;
    for (const char c : text) {
        if (c == '%') {
            out += "%25";
        } else if (c == '\n') {
            out += "%0A";
        } else if (c == '\r') {
            out += "%0D";
        } else {
            out += c;
        }
    }
    return out;
}

std::string UnescapeLine(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the three codes that EscapeLine writes are decoded; any other "%" sequence, or one
        // cut short at the end, is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            if (code == "25" || code == "0A" || code == "0D") {
                out += code == "25" ? '%' : (code == "0A" ? '\n' : '\r');
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool TakeLine(const std::string& text, size_t& at, const std::string& key, std::string& value) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos || text.compare(at, key.size(), key) != 0) {
        return false;
    }
    value = text.substr(at + key.size(), end - at - key.size());
    at = end + 1;
    return true;
}

}  // namespace

std::string FormatRecoveryCopy(const RecoveryCopy& copy) {
    std::string text = kMagic;
    // Only the bound path is escaped. The record after the blank line is copied as it is and may
    // hold any lines, because parsing takes everything after that blank line.
    text += kPathKey + EscapeLine(copy.boundPath) + '\n';
    text += kChangedKey + std::to_string(copy.changedAtMs) + '\n';
    text += '\n';
    text += copy.record;
    return text;
}

bool ParseRecoveryCopy(const std::string& text, RecoveryCopy& copy) {
    const std::string magic = kMagic;
    if (text.compare(0, magic.size(), magic) != 0) {
        return false;
    }
    size_t at = magic.size();
    std::string path;
    std::string changed;
    // The header must be the magic line, a path line, a changed line and then an empty line, in
    // that order.
    if (!TakeLine(text, at, kPathKey, path) || !TakeLine(text, at, kChangedKey, changed) ||
        text.compare(at, 1, "\n") != 0) {
        return false;
    }
    std::int64_t changedAt = 0;
    for (const char c : changed) {
        // The bound is checked before multiplying, so any value that could overflow int64 is
        // refused; an empty changed field is accepted as 0.
        if (c < '0' || c > '9' || changedAt > (INT64_MAX - 9) / 10) {
            return false;
        }
        changedAt = changedAt * 10 + (c - '0');
    }
    copy.boundPath = UnescapeLine(path);
    copy.changedAtMs = changedAt;
    // The record is everything after the blank line, byte for byte.
    copy.record = text.substr(at + 1);
    return true;
}

const char* RecoveryFolderProblemSentence(RecoveryFolderProblem problem) noexcept {
    // None gives an empty sentence; Unusable and any value outside the listed ones share the last
    // sentence.
    switch (problem) {
        case RecoveryFolderProblem::None:
            return "";
        case RecoveryFolderProblem::NoFolder:
            return "There is no folder for application data.";
        case RecoveryFolderProblem::NotOwned:
            return "The Recovery folder belongs to another user, so no copies are kept in it.";
        case RecoveryFolderProblem::Unusable:
            break;
    }
    return "The Recovery folder cannot be used.";
}

std::string GetRecoveryFolder() {
    const std::string data = GetAppDataFolder();
    // An empty or "." data folder gives no Recovery folder, which Open then reports as NoFolder.
    if (data.empty() || data == ".") {
        return {};
    }
    return JoinPath(data, kRecoveryFolder);
}

RecoveryStore::RecoveryStore(std::string folder) : m_folder(std::move(folder)) {}

RecoveryStore::~RecoveryStore() {
    if (!m_lock.IsHeld()) {
        return;
    }
    // A clean end with no copies left removes the lock file too; copies keep it, and
    // the next start adopts them.
    bool hasCopies = false;
    std::error_code error;
    // Only copies named with this instance's id count; copies of other programs do not keep this
    // lock file.
    for (const auto& entry : fs::directory_iterator(fs::u8path(m_folder), error)) {
        const std::string name = entry.path().filename().u8string();
        if (EndsWith(name, kCopySuffix) && OwnerIdOf(name) == m_instanceId) {
            hasCopies = true;
        }
    }
    const std::string lockPath = JoinPath(m_folder, m_instanceId + kLockSuffix);
    if (!hasCopies) {
        fs::remove(fs::u8path(lockPath), error);
    }
    m_lock.Release();
}

bool RecoveryStore::Open() {
    if (m_folder.empty()) {
        m_problem = RecoveryFolderProblem::NoFolder;
        return false;
    }
    switch (platform::PreparePrivateFolder(m_folder)) {
        case platform::PrivateFolderState::Ready:
        case platform::PrivateFolderState::Repaired:
            break;
        case platform::PrivateFolderState::NotOwned:
            m_problem = RecoveryFolderProblem::NotOwned;
            return false;
        case platform::PrivateFolderState::Unusable:
            m_problem = RecoveryFolderProblem::Unusable;
            return false;
    }
    // Up to four random ids are tried. An id whose lock file already exists is skipped, so another
    // program's lock, live or left over, is never taken over. TryLock creates the file empty,
    // which is what RemoveStaleLock later looks for.
    for (int attempt = 0; attempt < 4 && !m_lock.IsHeld(); ++attempt) {
        m_instanceId = RandomId();
        const std::string lockPath = JoinPath(m_folder, m_instanceId + kLockSuffix);
        if (!PathExists(lockPath)) {
            m_lock.TryLock(lockPath);
        }
    }
    if (!m_lock.IsHeld()) {
        m_problem = RecoveryFolderProblem::Unusable;
        return false;
    }
    m_problem = RecoveryFolderProblem::None;
    // Leftover locks are cleared only once this instance holds its own, so its id is known and can
    // be excluded.
    RemoveStaleLocks();
    return true;
}

// A program that crashed before it kept any copy leaves only its empty lock file.
void RecoveryStore::RemoveStaleLocks() {
    std::vector<std::string> locks;
    std::vector<std::string> owners;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::u8path(m_folder), error)) {
        const std::string name = entry.path().filename().u8string();
        if (EndsWith(name, kLockSuffix)) {
            locks.push_back(name);
        } else if (EndsWith(name, kCopySuffix)) {
            owners.push_back(OwnerIdOf(name));
        }
    }
    for (const std::string& name : locks) {
        // Strips ".lock", so "ab.lock" gives owner "ab". RemoveStaleLock unlinks the file only
        // when it is an empty regular file of this user that no program holds with flock.
        const std::string owner = name.substr(0, name.size() - (sizeof kLockSuffix - 1));
        // One with copies goes when they are adopted.
        if (owner != m_instanceId &&
            std::find(owners.begin(), owners.end(), owner) == owners.end()) {
            RemoveStaleLock(JoinPath(m_folder, name));
        }
    }
}

std::string RecoveryStore::NewCopyPath() {
    if (!IsOpen()) {
        return {};
    }
    std::string path;
    do {
        // With id "ab" and m_nextCopy 0, this tries "<folder>/ab-0.recovery", then ab-1 and so on
        // until a free name is found; the counter never goes back within this instance.
        path = JoinPath(m_folder, m_instanceId + '-' + std::to_string(m_nextCopy++) + kCopySuffix);
    } while (PathExists(path));
    return path;
}

// CheckOwnFile lets through only a missing path or the user's own regular file; any lstat failure
// other than a missing path counts as Foreign and is refused.
bool RecoveryStore::Write(const std::string& path, const RecoveryCopy& copy) const {
    // Never through a link or into a file that is not the user's.
    return IsOpen() && !path.empty() &&
           platform::CheckOwnFile(path) != platform::OwnFileState::Foreign &&
           WriteUtf8TextFile(path, FormatRecoveryCopy(copy));
}

bool RecoveryStore::Read(const std::string& path, RecoveryCopy& copy) {
    std::uint64_t size = 0;
    return Read(path, copy, size) == RecoveryReadCause::None;
}

RecoveryReadCause RecoveryStore::Read(const std::string& path, RecoveryCopy& copy,
                                      std::uint64_t& size) {
    // size stays 0 unless ReadOwnFile fills it, as it does for a file over kMaxUtf8TextFileSize.
    size = 0;
    try {
        std::string bytes;
        switch (platform::ReadOwnFile(path, kMaxUtf8TextFileSize, bytes, size)) {
            case FileCause::None:
                break;
            case FileCause::Missing:
                return RecoveryReadCause::Missing;
            case FileCause::NotRegularFile:
            case FileCause::NoPermissionForFile:
                return RecoveryReadCause::Foreign;
            case FileCause::TooLarge:
                return RecoveryReadCause::TooLarge;
            default:
                return RecoveryReadCause::Other;
        }
        // A leading three-byte mark is dropped. The longest valid UTF-8 prefix is copied
        // unchanged, and the bytes after it go through utf8::AppendWithReplacement, so a damaged
        // tail still leaves text to parse.
        const std::size_t skip = bytes.compare(0, kMarkSize, kMark) == 0 ? kMarkSize : 0;
        const std::size_t valid =
            skip + utf8::ValidPrefixLength(bytes.data() + skip, bytes.size() - skip);
        std::string text(bytes, skip, valid - skip);
        utf8::AppendWithReplacement(bytes.data() + valid, bytes.size() - valid, text);
        return ParseRecoveryCopy(text, copy) ? RecoveryReadCause::None
                                             : RecoveryReadCause::NotACopy;
    } catch (...) {
        return RecoveryReadCause::Other;  // out of memory
    }
}

void RecoveryStore::Remove(const std::string& path) {
    std::error_code error;
    fs::remove(fs::u8path(path), error);
}

// Claims the orphan by renaming it into this program's names (atomic: one program wins),
// then writes what it holds into a new file of this program's own and removes the
// claimed one: nothing is ever written through a file someone else made. A copy that
// cannot be read stays as claimed, to be listed and discarded.
bool RecoveryStore::Adopt(const std::string& orphan, std::string& adopted) {
    if (platform::CheckOwnFile(orphan) != platform::OwnFileState::Own) {
        return false;  // a link, or another user's file: never adopted
    }
    const std::string claimed = NewCopyPath();
    std::error_code error;
    fs::rename(fs::u8path(orphan), fs::u8path(claimed), error);
    // On a failed rename the orphan keeps its old name and is not adopted.
    if (error) {
        return false;
    }
    RecoveryCopy copy;
    std::uint64_t size = 0;
    // A copy that is too large, is not a copy or cannot be read is still handed back under its
    // claimed name. A copy that vanished is dropped, and a file that is not the user's regular
    // file is renamed back.
    switch (Read(claimed, copy, size)) {
        case RecoveryReadCause::None:
            break;
        case RecoveryReadCause::TooLarge:
        case RecoveryReadCause::NotACopy:
        case RecoveryReadCause::Other:
            adopted = claimed;
            return true;
        case RecoveryReadCause::Missing:
            return false;
        case RecoveryReadCause::Foreign:
            fs::rename(fs::u8path(claimed), fs::u8path(orphan), error);  // not ours to keep
            return false;
    }
    const std::string rewritten = NewCopyPath();
    if (!Write(rewritten, copy)) {
        adopted = claimed;  // still offered, from the claimed file
        return true;
    }
    // The claimed file is removed only after the rewrite succeeded, so the record stays on disk at
    // every step.
    Remove(claimed);
    adopted = rewritten;
    return true;
}

std::vector<std::string> RecoveryStore::AdoptOrphans() {
    std::vector<std::string> adopted;
    if (!IsOpen()) {
        return adopted;
    }
    std::vector<std::string> orphans;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::u8path(m_folder), error)) {
        const std::string name = entry.path().filename().u8string();
        const std::string owner = OwnerIdOf(name);
        // Copies of this instance, and names without an owner id, are skipped.
        if (EndsWith(name, kCopySuffix) && !owner.empty() && owner != m_instanceId) {
            orphans.push_back(name);
        }
    }
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::vector<std::string> freedLocks;
    for (const std::string& name : orphans) {
        const std::string ownerLock = JoinPath(m_folder, OwnerIdOf(name) + kLockSuffix);
        // A lock file that is missing or cannot be opened also counts as not held, so its copies
        // are adopted.
        if (IsLockHeldElsewhere(ownerLock)) {
            continue;  // its program still runs
        }
        // The copy's own time, not the rewrite's: the newest change comes first.
        const auto changed = fs::last_write_time(fs::u8path(JoinPath(m_folder, name)), error);
        std::string mine;
        if (!Adopt(JoinPath(m_folder, name), mine)) {
            continue;
        }
        // A lock is freed only after one of its copies was adopted. RemoveStaleLock still leaves
        // it if it is not empty, not this user's, or held again; a repeated entry for the same
        // lock simply finds it gone.
        freedLocks.push_back(ownerLock);
        found.emplace_back(changed, mine);
    }
    for (const std::string& lock : freedLocks) {
        RemoveStaleLock(lock);
    }
    // Sorted by the times taken before adoption, newest first, so the first path returned is the
    // most recently changed copy.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& entry : found) {
        adopted.push_back(std::move(entry.second));
    }
    return adopted;
}

}  // namespace praxora
