// A save never changes who may read a record: its POSIX access list and its user
// attributes come along to the new file, and a folder's default list does not add
// itself to a record that had none.
#include "storage/platform_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using praxora::FileCause;
using praxora::platform::StagingFile;

namespace {

const std::string kMark = "\xEF\xBB\xBF";
constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kDefaultList[] = "system.posix_acl_default";

// The kernel's binary form of an access list: a version, then sorted entries.
enum Tag : std::uint16_t {
    UserObj = 0x01,
    User = 0x02,
    GroupObj = 0x04,
    Mask = 0x10,
    Other = 0x20
};
struct Entry {
    Tag tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint32_t kNoId = 0xFFFFFFFF;
constexpr std::uint32_t kColleague = 65534;

std::string AccessListBytes(const std::vector<Entry>& entries) {
    std::string bytes;
    const auto put = [&bytes](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put(2, 4);
    for (const Entry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

// user::rw- user:colleague:rw- group::--- mask::rw- other::---
const std::string kSharedWithColleague = AccessListBytes({{UserObj, 6, kNoId},
                                                          {User, 6, kColleague},
                                                          {GroupObj, 0, kNoId},
                                                          {Mask, 6, kNoId},
                                                          {Other, 0, kNoId}});

// An attribute's value; "<none>" when it is missing.
std::string Attribute(const std::string& path, const char* name) {
    std::vector<char> value(4096);
    const ssize_t size = getxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0) {
        return errno == ENODATA ? "<none>" : "<error>";
    }
    return std::string(value.data(), static_cast<std::size_t>(size));
}

struct stat Info(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info;
}

FileCause Save(const std::string& path, const std::string& text, StagingFile staging) {
    const praxora::platform::ByteRun runs[] = {{kMark.data(), kMark.size()},
                                               {text.data(), text.size()}};
    return praxora::platform::ReplaceFileAtomically(path, runs, 2, staging);
}

class AccessListTest : public ::testing::TestWithParam<StagingFile> {
protected:
    // Skips the test where the folder's file system keeps no access lists.
    void SetAccessList(const std::string& path, const char* name, const std::string& bytes) {
        if (setxattr(path.c_str(), name, bytes.data(), bytes.size(), 0) != 0) {
            if (errno == ENOTSUP || errno == EOPNOTSUPP) {
                GTEST_SKIP() << m_folder.Path() << " keeps no POSIX access lists";
            }
            FAIL() << "setxattr: " << std::strerror(errno);
        }
    }

    TempFolder m_folder;
};

TEST_P(AccessListTest, RecordKeepsItsAccessListAndUserAttributes) {
    const std::string path = m_folder / "record.tolv";
    WriteRawFile(path, kMark + "old");
    ASSERT_EQ(chmod(path.c_str(), 0660), 0);
    SetAccessList(path, kAccessList, kSharedWithColleague);
    if (IsSkipped()) {
        return;
    }
    ASSERT_EQ(setxattr(path.c_str(), "user.praxora.note", "kept", 4, 0), 0);
    ASSERT_EQ(setxattr(path.c_str(), "user.empty", "", 0, 0), 0);
    const std::string list_before = Attribute(path, kAccessList);
    const struct stat before = Info(path);

    ASSERT_EQ(Save(path, "new", GetParam()), FileCause::None);

    EXPECT_EQ(ReadRawFile(path), kMark + "new");
    EXPECT_NE(Info(path).st_ino, before.st_ino);  // a new file, not the old one rewritten
    EXPECT_EQ(Attribute(path, kAccessList), list_before);
    EXPECT_EQ(Info(path).st_mode, before.st_mode);  // group bits are the mask: rw-
    EXPECT_EQ(Attribute(path, "user.praxora.note"), "kept");
    EXPECT_EQ(Attribute(path, "user.empty"), "");
}

// The user removed the list the folder gave the record; a save must not bring it back.
TEST_P(AccessListTest, FolderDefaultDoesNotReturnToARecordWithoutAList) {
    SetAccessList(m_folder.Path(), kDefaultList,
                  AccessListBytes({{UserObj, 7, kNoId},
                                   {User, 7, kColleague},
                                   {GroupObj, 0, kNoId},
                                   {Mask, 7, kNoId},
                                   {Other, 0, kNoId}}));
    if (IsSkipped()) {
        return;
    }
    const std::string path = m_folder / "record.tolv";
    WriteRawFile(path, kMark + "old");
    ASSERT_NE(Attribute(path, kAccessList), "<none>");  // the folder's default reached it
    ASSERT_EQ(removexattr(path.c_str(), kAccessList), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    ASSERT_EQ(Save(path, "new", GetParam()), FileCause::None);

    EXPECT_EQ(Attribute(path, kAccessList), "<none>");
    EXPECT_EQ(Info(path).st_mode & 07777, 0640u);
}

// A new record gets what the folder gives every new file, and still its private mode.
TEST_P(AccessListTest, NewRecordFollowsTheFolderDefault) {
    SetAccessList(m_folder.Path(), kDefaultList, kSharedWithColleague);
    if (IsSkipped()) {
        return;
    }
    const std::string path = m_folder / "record.tolv";
    ASSERT_EQ(Save(path, "new", GetParam()), FileCause::None);
    EXPECT_NE(Attribute(path, kAccessList), "<none>");
    EXPECT_EQ(Info(path).st_mode & 077, 0u);  // the mask stays closed: 0600 asked
}

INSTANTIATE_TEST_SUITE_P(Stagings, AccessListTest,
                         ::testing::Values(StagingFile::Automatic, StagingFile::Named),
                         [](const ::testing::TestParamInfo<StagingFile>& param_info) {
                             return std::string(
                                 param_info.param == StagingFile::Automatic ? "Unnamed" : "Named");
                         });

}  // namespace
