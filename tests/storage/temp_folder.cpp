/*
 * Gives each test its own empty folder, made by a test-platform helper and removed with its whole
 * tree when the TempFolder is destroyed. operator/ only joins a name onto that folder, so it can
 * name files that do not exist yet. The free helpers read, write and list files directly through
 * the standard library, so tests can set up and check bytes without going through the storage code
 * under test. Paths are handled as UTF-8 throughout through fs::u8path.
 */
#include "temp_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "storage/paths.h"
#include "tests/support/test_platform.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

TempFolder::TempFolder() : m_path(praxora::testing::MakeTempFolder("praxora-storage-")) {}

TempFolder::~TempFolder() {
    // Every call below takes this error code, so the destructor never throws; a failure only
    // leaves entries behind.
    std::error_code ignored;
    // Tests make folders read-only; give write access back so everything can go.
    fs::recursive_directory_iterator entry(fs::u8path(m_path), ignored);
    // The walk stops at the first error, and any entries not reached keep their permissions.
    for (; !ignored && entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
        // Symlinks are skipped because fs::permissions follows links by default and would change
        // the target instead.
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        } else if (!entry->is_symlink(ignored)) {
            // On Windows the read-only attribute keeps a file from being removed.
            fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
    }
    // Cleared because the walk may have ended on an error; removal is tried regardless.
    ignored.clear();
    fs::remove_all(fs::u8path(m_path), ignored);
}

std::string TempFolder::operator/(const std::string& name) const {
    return praxora::JoinPath(m_path, name);
}

void WriteRawFile(const std::string& path, const std::string& bytes) {
    // trunc makes the file exactly these bytes; a longer existing file keeps none of its tail.
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well as a failed write, since both leave the stream bad.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder))) {
        // u8string gives UTF-8 names whatever the platform's narrow encoding; the set sorts them
        // and drops nothing, as names in one folder are unique.
        names.insert(entry.path().filename().u8string());
    }
    return names;
}

std::string ReadRawFile(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    // Binary mode reads every byte unchanged, NULs and CRs included.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
