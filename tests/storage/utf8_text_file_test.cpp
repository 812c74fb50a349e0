/*
 * Tests WriteUtf8TextFile and ReadUtf8TextFile through three parameterised suites: the exact bytes
 * a write leaves on disk, write-then-read round trips, and the decoding of hand-made files. The
 * decoding cases are prepared with WriteRawFile so that only the reader is under test. Both writer
 * and reader turn malformed UTF-8 into U+FFFD instead of failing, and the reader strips one
 * leading mark. Each test gets a fresh folder from the fixture, and outputs are pre-filled so that
 * a read which appends or keeps old text is caught.
 */
#include "storage/utf8_text_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

using praxora::kMaxUtf8TextFileSize;
using praxora::ReadUtf8TextFile;
using praxora::WriteUtf8TextFile;

namespace {

using namespace std::string_literals;

// m_folder is made before each test and removed after it, so every test starts with an empty
// folder.
class Utf8TextFileTest : public ::testing::Test {
protected:
    TempFolder m_folder;
};

// ---- Writing: the bytes on disk ----

struct WriteCase {
    // Used by CaseName as the test name, so it must be unique within its suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::string text;
    std::string file;  // after the mark
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const WriteCase& test_case) {
    return out << test_case.name;
}

class WriteLayoutTest : public Utf8TextFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteLayoutTest, FileIsMarkThenUtf8) {
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, GetParam().text));
    EXPECT_EQ(ReadRawFile(path), kMark + GetParam().file);
}

// Each row is checked as kMark + file. A sequence cut short (E2 82 at the end) becomes one U+FFFD.
// Each byte that can never continue a valid sequence becomes its own U+FFFD: ED A0 80 (a
// surrogate) gives three, C0 80 gives two and F4 90 80 80 gives four. The s literals keep the
// embedded NULs, which a plain const char* would cut off.
INSTANTIATE_TEST_SUITE_P(
    Texts, WriteLayoutTest,
    ::testing::Values(
        WriteCase{"Empty", "", ""}, WriteCase{"Ascii", "Name: Doe", "Name: Doe"},
        WriteCase{"LineEndsUntouched", "a\r\nb\nc\r", "a\r\nb\nc\r"},
        WriteCase{"NulKept", "a\0b\0"s, "a\0b\0"s},
        WriteCase{"NonAscii", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
                  "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
        // What the host cannot express in valid UTF-8 becomes U+FFFD, never a failure.
        WriteCase{"SurrogateHalf", "a\xED\xA0\x80z",
                  "a" + kReplacement + kReplacement + kReplacement + "z"},
        WriteCase{"TruncatedAtEnd", "ab\xE2\x82", "ab" + kReplacement},
        WriteCase{"LoneContinuation", "\x80x", kReplacement + "x"},
        WriteCase{"Overlong", "\xC0\x80", kReplacement + kReplacement},
        WriteCase{"PastLastCodePoint", "\xF4\x90\x80\x80",
                  kReplacement + kReplacement + kReplacement + kReplacement}),
    CaseName());

// ---- Writing then reading ----

struct RoundTripCase {
    const char* name;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& test_case) {
    return out << test_case.name;
}

class RoundTripTest : public Utf8TextFileTest,
                      public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, ReadGivesBackWhatWasWritten) {
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, GetParam().text));
    // Pre-filled so that a read which appended or kept old content would fail the comparison.
    std::string text = "left over";
    ASSERT_TRUE(ReadUtf8TextFile(path, text));
    EXPECT_EQ(text, GetParam().text);
}

// Yields the 33 bytes 0x00 to 0x1F plus 0x7F, including NUL, CR and LF.
std::string AllControlCharacters() {
    std::string text;
    for (int c = 0; c < 0x20; ++c) {
        text += static_cast<char>(c);
    }
    return text + "\x7F";
}

// For LeadingFeff the file holds two marks and the reader strips only the first. LargeMixed is
// 200002 bytes, with its only multibyte character at the very end.
INSTANTIATE_TEST_SUITE_P(
    Texts, RoundTripTest,
    ::testing::Values(RoundTripCase{"Empty", ""},
                      RoundTripCase{"CrLfAndLoneLf", "line 1\r\nline 2\nline 3\r\n"},
                      RoundTripCase{"Tabs", "\tname\tvalue\t"},
                      RoundTripCase{"ControlCharacters", AllControlCharacters()},
                      RoundTripCase{"Accents", "Jos\xC3\xA9 M\xC3\xBCller"},
                      RoundTripCase{"Cjk", "\xE7\x97\x85\xE6\xAD\xB4"},
                      RoundTripCase{"Emoji", "ok \xF0\x9F\x91\x8D"},
                      // A text that starts with U+FEFF must not lose it to the mark.
                      RoundTripCase{"LeadingFeff", "\xEF\xBB\xBFtext"},
                      RoundTripCase{"LargeMixed", std::string(200000, 'x') + "\xC3\xA9"}),
    CaseName());

// The second write is far shorter than the first, so the file must be truncated. The folder check
// shows that no temporary or leftover file remains beside it.
TEST_F(Utf8TextFileTest, OverwritingLongerFileLeavesOnlyNewContent) {
    const std::string path = m_folder / "record.tolv";
    ASSERT_TRUE(WriteUtf8TextFile(path, std::string(5000, 'o')));
    ASSERT_TRUE(WriteUtf8TextFile(path, "new"));
    EXPECT_EQ(ReadRawFile(path), kMark + "new");
    EXPECT_EQ(FolderEntries(m_folder.Path()), std::set<std::string>{"record.tolv"});
}

// ---- Reading: decoding of given bytes ----

struct ReadCase {
    const char* name;
    std::string file;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& test_case) {
    return out << test_case.name;
}

class ReadDecodingTest : public Utf8TextFileTest, public ::testing::WithParamInterface<ReadCase> {};

// WriteRawFile bypasses the writer, so files without a mark or with bad bytes can be made.
TEST_P(ReadDecodingTest, DecodesLeniently) {
    const std::string path = m_folder / "given.tolv";
    WriteRawFile(path, GetParam().file);
    std::string text = "left over";
    ASSERT_TRUE(ReadUtf8TextFile(path, text));
    EXPECT_EQ(text, GetParam().text);
}

// Short alias that keeps the rows below readable.
const std::string R = kReplacement;

// ZeroBytes and MarkOnly both read as empty text. F0 9F 98 followed by x is an unfinished
// sequence, so it gives one R, then x. F4 8F BF BF is U+10FFFF and is kept, while F4 90 lies past
// it and gives four R. F5, FE and FF can never appear in UTF-8, so each gives one R.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadDecodingTest,
    ::testing::Values(ReadCase{"ZeroBytes", "", ""}, ReadCase{"MarkOnly", kMark, ""},
                      ReadCase{"NoMark", "plain \xC3\xA9", "plain \xC3\xA9"},
                      // Two bytes of a mark are content (an unfinished sequence), not a mark.
                      ReadCase{"HalfMark", "\xEF\xBB", R},
                      ReadCase{"SecondMarkKept", kMark + kMark + "x", kMark + "x"},
                      ReadCase{"NulKept", kMark + "a\0b"s, "a\0b"s},
                      ReadCase{"TruncatedBeforeAscii", kMark + "\xF0\x9F\x98x", R + "x"},
                      ReadCase{"TruncatedAtEnd", kMark + "ok\xE6\x97", "ok" + R},
                      ReadCase{"OverlongTwoByte", "\xC0\xAF", R + R},
                      ReadCase{"OverlongThreeByte", "\xE0\x80\xAF", R + R + R},
                      ReadCase{"SurrogateHigh", "\xED\xA0\x80", R + R + R},
                      ReadCase{"SurrogateLow", "\xED\xBF\xBF", R + R + R},
                      ReadCase{"PastLastCodePoint", "\xF4\x90\x80\x80", R + R + R + R},
                      ReadCase{"ByteF5", "a\xF5z", "a" + R + "z"}, ReadCase{"ByteFE", "\xFE", R},
                      ReadCase{"ByteFF", "\xFF\xFF", R + R},
                      ReadCase{"BadBetweenGood", "\xC3\xA9\xFF\xF0\x9F\x98\x80",
                               "\xC3\xA9" + R + "\xF0\x9F\x98\x80"},
                      ReadCase{"LastValidCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"}),
    CaseName());

// The limit counts bytes on disk, mark included. A file made of the mark plus limit−3 'a' bytes is
// exactly the limit and yields limit−3 characters. A file without a mark may hold all limit bytes
// as text.
TEST_F(Utf8TextFileTest, AcceptsExactlyTheSizeLimit) {
    const std::string path = m_folder / "big.tolv";
    WriteRawFile(path, kMark + std::string(kMaxUtf8TextFileSize - kMark.size(), 'a'));
    std::string text;
    ASSERT_TRUE(ReadUtf8TextFile(path, text));
    EXPECT_EQ(text.size(), kMaxUtf8TextFileSize - kMark.size());

    // WriteRawFile truncates, so this replaces the previous file completely.
    WriteRawFile(path, std::string(kMaxUtf8TextFileSize, 'a'));
    ASSERT_TRUE(ReadUtf8TextFile(path, text));
    EXPECT_EQ(text.size(), kMaxUtf8TextFileSize);
}

// Here the file is limit+1 bytes. A refused read must empty the output, not leave "left over" in
// it.
TEST_F(Utf8TextFileTest, RefusesOneByteOverTheLimit) {
    const std::string path = m_folder / "big.tolv";
    WriteRawFile(path, kMark + std::string(kMaxUtf8TextFileSize - kMark.size() + 1, 'a'));
    std::string text = "left over";
    EXPECT_FALSE(ReadUtf8TextFile(path, text));
    EXPECT_TRUE(text.empty());
}

}  // namespace
