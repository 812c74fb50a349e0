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

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Copies are "<id>-<n>.recovery" beside the owner's "<id>.lock"; ids hold no "-".
std::string OwnerIdOf(const std::string& copyName) {
    const size_t dash = copyName.find('-');
    return dash == std::string::npos ? std::string() : copyName.substr(0, dash);
}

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
    if (!TakeLine(text, at, kPathKey, path) || !TakeLine(text, at, kChangedKey, changed) ||
        text.compare(at, 1, "\n") != 0) {
        return false;
    }
    std::int64_t changedAt = 0;
    for (const char c : changed) {
        if (c < '0' || c > '9' || changedAt > (INT64_MAX - 9) / 10) {
            return false;
        }
        changedAt = changedAt * 10 + (c - '0');
    }
    copy.boundPath = UnescapeLine(path);
    copy.changedAtMs = changedAt;
    copy.record = text.substr(at + 1);
    return true;
}

std::string GetRecoveryFolder() {
    const std::string data = GetAppDataFolder();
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
    for (const auto& entry : fs::directory_iterator(m_folder, error)) {
        const std::string name = entry.path().filename().string();
        if (EndsWith(name, kCopySuffix) && OwnerIdOf(name) == m_instanceId) {
            hasCopies = true;
        }
    }
    const std::string lockPath = JoinPath(m_folder, m_instanceId + kLockSuffix);
    if (!hasCopies) {
        fs::remove(lockPath, error);
    }
    m_lock.Release();
}

bool RecoveryStore::Open() {
    if (m_folder.empty()) {
        return false;
    }
    platform::CreateFolderTree(m_folder);
    for (int attempt = 0; attempt < 4 && !m_lock.IsHeld(); ++attempt) {
        m_instanceId = RandomId();
        const std::string lockPath = JoinPath(m_folder, m_instanceId + kLockSuffix);
        if (!PathExists(lockPath)) {
            m_lock.TryLock(lockPath);
        }
    }
    return m_lock.IsHeld();
}

std::string RecoveryStore::NewCopyPath() {
    if (!IsOpen()) {
        return {};
    }
    std::string path;
    do {
        path = JoinPath(m_folder, m_instanceId + '-' + std::to_string(m_nextCopy++) + kCopySuffix);
    } while (PathExists(path));
    return path;
}

bool RecoveryStore::Write(const std::string& path, const RecoveryCopy& copy) const {
    return IsOpen() && !path.empty() && WriteUtf8TextFile(path, FormatRecoveryCopy(copy));
}

bool RecoveryStore::Read(const std::string& path, RecoveryCopy& copy) {
    std::string text;
    return ReadUtf8TextFile(path, text) && ParseRecoveryCopy(text, copy);
}

void RecoveryStore::Remove(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
}

std::vector<std::string> RecoveryStore::AdoptOrphans() {
    std::vector<std::string> adopted;
    if (!IsOpen()) {
        return adopted;
    }
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::vector<std::string> freedLocks;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::string owner = OwnerIdOf(name);
        if (!EndsWith(name, kCopySuffix) || owner.empty() || owner == m_instanceId ||
            !entry.is_regular_file(error)) {
            continue;
        }
        const std::string ownerLock = JoinPath(m_folder, owner + kLockSuffix);
        if (IsLockHeldElsewhere(ownerLock)) {
            continue;  // its program still runs
        }
        // The rename is atomic: of two programs that start together, one adopts it.
        const std::string mine = NewCopyPath();
        if (fs::rename(entry.path(), mine, error); error) {
            error.clear();
            continue;
        }
        freedLocks.push_back(ownerLock);
        found.emplace_back(fs::last_write_time(mine, error), mine);
    }
    for (const std::string& lock : freedLocks) {
        fs::remove(lock, error);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& entry : found) {
        adopted.push_back(std::move(entry.second));
    }
    return adopted;
}

}  // namespace praxora
