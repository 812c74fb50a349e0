// The cause a read or a save reports, on real files; the causes that need a failing
// device (disk full, a share's refusals) are in shared_file_systems_test.cpp.
#include "storage/file_cause.h"
#include "storage/utf8_text_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>

using praxora::FileCause;

namespace {

const std::string kMark = "\xEF\xBB\xBF";
constexpr uid_t kNobody = 65534;

enum class Operation { Read, Write };
enum class As { Self, Nobody };  // Nobody: another user, who owns none of the files

struct CauseCase {
    const char* name;
    Operation operation;
    As as;
    std::string (*setUp)(const TempFolder& folder);  // gives the path to use
    FileCause expected;
};

std::ostream& operator<<(std::ostream& out, const CauseCase& test_case) {
    return out << test_case.name;
}

// Returns only the cause, so the parent and the forked child can use the same call.
FileCause RunAsSelf(Operation operation, const std::string& path) {
    std::string text;
    return operation == Operation::Read ? praxora::ReadUtf8TextFileWithCause(path, text)
                                        : praxora::WriteUtf8TextFileWithCause(path, "new");
}

// The operation in a child that has become another user; its exit code is the cause.
FileCause RunAsNobody(Operation operation, const std::string& path) {
    // The operation runs in a fork so that dropping root does not affect the test process, which
    // stays root for the later cases.
    const pid_t child = fork();
    if (child == 0) {
        // The group is set first, while the process is still root. Exit 100 flags a failed switch,
        // which the parent checks before it reads the status as a cause.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(100);
        }
        // The cause travels as the exit status, which keeps only its low 8 bits, so this depends
        // on the cause values fitting in a byte.
        _exit(static_cast<int>(RunAsSelf(operation, path)));
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 100) << "could not become another user";
    return static_cast<FileCause>(WEXITSTATUS(status));
}

std::string File(const TempFolder& folder, const char* name, mode_t mode,
                 const std::string& content = kMark + "old") {
    std::string path = folder / name;
    WriteRawFile(path, content);
    // The mode is set after writing, so a 0444 or 0600 file still gets its content first. The
    // result of chmod is ignored.
    chmod(path.c_str(), mode);
    return path;
}

std::string Folder(const TempFolder& folder, const char* name, mode_t mode) {
    std::string path = folder / name;
    // mkdir's mode is reduced by the umask, so chmod then sets it exactly.
    mkdir(path.c_str(), mode);
    chmod(path.c_str(), mode);
    return path;
}

class FileCauseTest : public ::testing::TestWithParam<CauseCase> {
protected:
    TempFolder m_folder;
};

TEST_P(FileCauseTest, ReportsTheCause) {
    const CauseCase& test_case = GetParam();
    if (test_case.as == As::Nobody && geteuid() != 0) {
        GTEST_SKIP() << "only root can run the operation as another user";
    }
    // 0755 lets the other user search the temp folder to reach the files in it, but not create or
    // replace entries there, which is what the ...InOthersFolder rows expect.
    ASSERT_EQ(chmod(m_folder.Path().c_str(), 0755), 0);  // others may pass through
    // setUp runs as the test user, so whatever it creates belongs to that user and not to the one
    // switched to.
    const std::string path = test_case.setUp(m_folder);
    const FileCause cause = test_case.as == As::Nobody ? RunAsNobody(test_case.operation, path)
                                                       : RunAsSelf(test_case.operation, path);
    // The causes are compared as int so that a mismatch prints numbers, followed by the sentence
    // for the cause that was actually reported.
    EXPECT_EQ(static_cast<int>(cause), static_cast<int>(test_case.expected))
        << praxora::FileCauseSentence(cause);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FileCauseTest,
    ::testing::Values(
        CauseCase{"ReadMissing", Operation::Read, As::Self,
                  [](const TempFolder& f) { return f / "missing.tolv"; }, FileCause::Missing},
        CauseCase{"ReadInMissingFolder", Operation::Read, As::Self,
                  [](const TempFolder& f) { return f / "gone/record.tolv"; }, FileCause::Missing},
        CauseCase{"ReadEmptyPath", Operation::Read, As::Self,
                  [](const TempFolder&) { return std::string(); }, FileCause::Missing},
        CauseCase{"ReadFolder", Operation::Read, As::Self,
                  [](const TempFolder& f) { return Folder(f, "folder.tolv", 0700); },
                  FileCause::NotRegularFile},
        CauseCase{"ReadFifo", Operation::Read, As::Self,
                  [](const TempFolder& f) {
                      mkfifo((f / "fifo.tolv").c_str(), 0600);
                      return f / "fifo.tolv";
                  },
                  FileCause::NotRegularFile},
        CauseCase{"ReadDevice", Operation::Read, As::Self,
                  [](const TempFolder&) { return std::string("/dev/null"); },
                  FileCause::NotRegularFile},
        CauseCase{"ReadOverTheLimit", Operation::Read, As::Self,
                  [](const TempFolder& f) {
                      // The file is one byte over the limit, so a file of exactly
                      // kMaxUtf8TextFileSize bytes is not tested here.
                      return File(f, "big.tolv", 0600,
                                  std::string(praxora::kMaxUtf8TextFileSize + 1, 'a'));
                  },
                  FileCause::TooLarge},
        CauseCase{"ReadUnreadableFile", Operation::Read, As::Nobody,
                  [](const TempFolder& f) { return File(f, "record.tolv", 0600); },
                  FileCause::NoPermissionForFile},
        CauseCase{"ReadInClosedFolder", Operation::Read, As::Nobody,
                  [](const TempFolder& f) {
                      // A 0700 folder stops the other user from searching it, so the 0644 file
                      // inside can be read by its mode yet cannot be reached, and the cause must
                      // name the folder.
                      Folder(f, "closed", 0700);
                      return File(f, "closed/record.tolv", 0644);
                  },
                  FileCause::NoPermissionForFolder},
        CauseCase{"WriteOverReadOnlyFile", Operation::Write, As::Self,
                  [](const TempFolder& f) { return File(f, "record.tolv", 0444); },
                  FileCause::ReadOnly},
        CauseCase{"WriteOverFolder", Operation::Write, As::Self,
                  [](const TempFolder& f) { return Folder(f, "folder.tolv", 0700); },
                  FileCause::NotRegularFile},
        CauseCase{"WriteInMissingFolder", Operation::Write, As::Self,
                  [](const TempFolder& f) { return f / "gone/record.tolv"; }, FileCause::Missing},
        CauseCase{"WriteEmptyPath", Operation::Write, As::Self,
                  [](const TempFolder&) { return std::string(); }, FileCause::Missing},
        CauseCase{"WriteOverOthersFile", Operation::Write, As::Nobody,
                  [](const TempFolder& f) { return File(f, "record.tolv", 0644); },
                  FileCause::NoPermissionForFile},
        // The file itself is writable; the folder is not.
        CauseCase{"WriteOverWritableFileInOthersFolder", Operation::Write, As::Nobody,
                  [](const TempFolder& f) { return File(f, "record.tolv", 0666); },
                  FileCause::NoPermissionForFolder},
        CauseCase{"WriteNewFileInOthersFolder", Operation::Write, As::Nobody,
                  [](const TempFolder& f) { return f / "new.tolv"; },
                  FileCause::NoPermissionForFolder}),
    CaseName());

TEST(FileCauseSentenceTest, EveryCauseHasItsOwnSentence) {
    EXPECT_STREQ(praxora::FileCauseSentence(FileCause::None), "");
    std::set<std::string> sentences;
    // The loop walks every value from ReadOnly to Other, so it assumes these causes are numbered
    // consecutively and that None lies outside that range.
    for (int i = static_cast<int>(FileCause::ReadOnly); i <= static_cast<int>(FileCause::Other);
         ++i) {
        const std::string sentence = praxora::FileCauseSentence(static_cast<FileCause>(i));
        // The sentence must have more than one character, so it cannot be just the closing full
        // stop.
        ASSERT_GT(sentence.size(), 1u) << i;
        EXPECT_EQ(sentence.back(), '.') << sentence;
        // insert returns false in second for a sentence already seen, which reveals two causes
        // sharing one sentence.
        EXPECT_TRUE(sentences.insert(sentence).second) << "shared by two causes: " << sentence;
    }
}

}  // namespace
