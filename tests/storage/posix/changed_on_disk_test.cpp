// Saves that meet a record someone else changed: two workstations racing on one file, and
// a record name turned into a symbolic link to another file.
#include "storage/file_identity.h"
#include "storage/utf8_text_file.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

using praxora::CheckFileIdentity;
using praxora::FileCause;
using praxora::FileChange;
using praxora::FileIdentity;

namespace {

namespace fs = std::filesystem;

constexpr int kSavesEach = 500;

// One workstation: kSavesEach times its own line after the text it last knew, passing
// the identity it last knew. A save refused as changed reads the file again and retries.
// Reports its refusals through the pipe; exits 0 when every save went as it should.
[[noreturn]] void SaveLines(const std::string& path, char who, int report) {
    std::string text;
    FileIdentity known;
    if (praxora::ReadUtf8TextFileWithCause(path, text, &known) != FileCause::None) {
        _exit(2);
    }
    int refused = 0;
    for (int done = 0; done < kSavesEach;) {
        const std::string mine = text + who + std::to_string(done) + '\n';
        const FileCause cause = praxora::WriteUtf8TextFileWithCause(path, mine, &known, &known);
        if (cause == FileCause::None) {
            text = mine;
            ++done;
        } else if (cause == FileCause::ChangedOnDisk) {
            ++refused;
            if (praxora::ReadUtf8TextFileWithCause(path, text, &known) != FileCause::None) {
                _exit(3);
            }
        } else {
            _exit(4);
        }
    }
    const std::string line = std::to_string(refused);
    _exit(write(report, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 5);
}

// Two processes save the same record in a loop, each over the file it last knew. Every
// save that succeeded must be in the final text: the loser of each race is told
// ChangedOnDisk instead of overwriting the winner's save.
TEST(ChangedOnDiskTest, RacingSavesLoseNoUpdate) {
    const TempFolder folder;
    const std::string path = folder / "record.tolv";
    ASSERT_TRUE(praxora::WriteUtf8TextFile(path, ""));
    int pipes[2][2];
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(pipe(pipes[i]), 0);
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            SaveLines(path, i == 0 ? 'a' : 'b', pipes[i][1]);
        }
        close(pipes[i][1]);
    }
    int refused = 0;
    for (int i = 0; i < 2; ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << i;
        char buffer[32] = {};
        const ssize_t length = read(pipes[i][0], buffer, sizeof buffer - 1);
        close(pipes[i][0]);
        refused +=
            length > 0 ? std::stoi(std::string(buffer, static_cast<std::size_t>(length))) : 0;
    }

    std::string text;
    ASSERT_TRUE(praxora::ReadUtf8TextFile(path, text));
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(lines.insert(line).second) << "twice: " << line;
    }
    int lost = 0;
    for (const char who : {'a', 'b'}) {
        for (int i = 0; i < kSavesEach; ++i) {
            lost += lines.count(who + std::to_string(i)) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(lost, 0) << "of " << 2 * kSavesEach << " saves";
    RecordProperty("refused", refused);
    std::printf("%d racing saves, %d refused as changed on disk, %d lost\n", 2 * kSavesEach,
                refused, lost);
    EXPECT_EQ(FolderEntries(folder.Path()), std::set<std::string>{"record.tolv"});
}

// ---- Symbolic links ----

struct LinkCase {
    const char* name;
    bool readThroughLink;  // the record's name was a link to a.tolv when it was read
    void (*change)(const TempFolder& folder);
    FileChange expected;
    const char* linkedTo;  // what LinkedTarget names afterwards; empty: no link
};

std::ostream& operator<<(std::ostream& out, const LinkCase& test_case) {
    return out << test_case.name;
}

void LinkRecordTo(const TempFolder& folder, const char* name) {
    fs::remove(fs::u8path(folder / "record.tolv"));
    fs::create_symlink(fs::u8path(folder / name), fs::u8path(folder / "record.tolv"));
}

class LinkedElsewhereTest : public ::testing::TestWithParam<LinkCase> {
protected:
    TempFolder m_folder;
};

// The other patient's record b.tolv must never receive this patient's form unasked.
TEST_P(LinkedElsewhereTest, TellsWhereTheNameLeadsNow) {
    const LinkCase& test_case = GetParam();
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(praxora::WriteUtf8TextFile(m_folder / "b.tolv", "other patient"));
    if (test_case.readThroughLink) {
        ASSERT_TRUE(praxora::WriteUtf8TextFile(m_folder / "a.tolv", "this patient"));
        LinkRecordTo(m_folder, "a.tolv");
    } else {
        ASSERT_TRUE(praxora::WriteUtf8TextFile(path, "this patient"));
    }
    FileIdentity identity;
    std::string text;
    ASSERT_EQ(praxora::ReadUtf8TextFileWithCause(path, text, &identity), FileCause::None);
    test_case.change(m_folder);

    EXPECT_EQ(CheckFileIdentity(path, identity), test_case.expected);
    const std::string linked = *test_case.linkedTo == '\0' ? "" : m_folder / test_case.linkedTo;
    EXPECT_EQ(praxora::LinkedTarget(path), linked);
    // A save that expects the file it read never writes through the new link.
    const FileCause cause = praxora::WriteUtf8TextFileWithCause(path, "form", nullptr, &identity);
    EXPECT_EQ(cause, test_case.expected == FileChange::Unchanged ? FileCause::None
                                                                 : FileCause::ChangedOnDisk);
    EXPECT_EQ(ReadRawFile(m_folder / "b.tolv"), kMark + "other patient");
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedElsewhereTest,
    ::testing::Values(
        LinkCase{"NameBecameALink", false, [](const TempFolder& f) { LinkRecordTo(f, "b.tolv"); },
                 FileChange::LinkedElsewhere, "b.tolv"},
        LinkCase{"LinkTurnedToAnotherFile", true,
                 [](const TempFolder& f) { LinkRecordTo(f, "b.tolv"); },
                 FileChange::LinkedElsewhere, "b.tolv"},
        // A link that led to the record when it was read keeps leading to it.
        LinkCase{"LinkUnchanged", true, [](const TempFolder&) {}, FileChange::Unchanged, "a.tolv"},
        LinkCase{"LinkedFileSavedByAnotherProgram", true,
                 [](const TempFolder& f) {
                     ASSERT_TRUE(praxora::WriteUtf8TextFile(f / "a.tolv", "version two"));
                 },
                 FileChange::Replaced, "a.tolv"},
        LinkCase{"PlainFileUnchanged", false, [](const TempFolder&) {}, FileChange::Unchanged, ""}),
    CaseName());

// A save through a link keeps the link, and the identity it keeps is the linked file's.
TEST(LinkedSaveTest, SavingThroughALinkIsNotLinkedElsewhere) {
    const TempFolder folder;
    const std::string path = folder / "record.tolv";
    ASSERT_TRUE(praxora::WriteUtf8TextFile(folder / "a.tolv", "one"));
    fs::create_symlink(fs::u8path(folder / "a.tolv"), fs::u8path(path));
    FileIdentity identity;
    ASSERT_EQ(praxora::WriteUtf8TextFileWithCause(path, "two", &identity), FileCause::None);
    EXPECT_TRUE(fs::is_symlink(fs::u8path(path)));
    EXPECT_EQ(ReadRawFile(folder / "a.tolv"), kMark + "two");
    EXPECT_EQ(CheckFileIdentity(path, identity), FileChange::Unchanged);
}

}  // namespace
