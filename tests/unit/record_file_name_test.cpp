// What a new record's file is named after, read from the record's text, and the series of
// names that never takes one already there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/record_file_name.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

// One row of the PatientOfRecord table: the record text to parse and the three values expected
// from it, an empty expectation meaning the value is not read.
struct PatientCase {
    const char* name;
    std::string record;
    const char* family;
    const char* given;
    const char* born;
};

class PatientOfRecordTest : public ::testing::TestWithParam<PatientCase> {};

TEST_P(PatientOfRecordTest, ReadsTheNamesAndTheDateOfBirth) {
    // PatientOfRecord takes the whole record text and returns all three values at once, so each
    // row checks family name, given name and date of birth together.
    const RecordPatient patient = PatientOfRecord(GetParam().record);
    EXPECT_EQ(patient.familyName, GetParam().family);
    EXPECT_EQ(patient.givenName, GetParam().given);
    EXPECT_EQ(patient.dateOfBirth, GetParam().born);
}

// A record as the page writes it, with what comes before and after its fields.
std::string Record(const std::string& fields, const std::string& before = "") {
    // Puts the header members first, then the caller's extra members, then the fields object, so
    // rows can place awkward members ahead of "fields" and show they are skipped rather than taken
    // for it.
    return "{\n  \"format\": \"praxora-tolv-record\",\n  \"version\": 1,\n" + before +
           "  \"fields\": {\n" + fields + "\n  }\n}";
}

// Laid out with the page's indentation and line breaks; the middle name is there to show it never
// enters the result.
const std::string kGarcia =
    "    \"applicant.familyName\": \"Garcia\",\n    \"applicant.givenName\": \"Maria\",\n"
    "    \"applicant.middleName\": \"Lucia\",\n    \"applicant.dateOfBirth\": \"1988-03-14\"";

// Rows worth tracing. A lone high surrogate becomes the three-byte sequence shown, and the B after
// it survives. The 150-byte prefix of the Garcia record ends inside the middle-name key, after
// both names are complete, yet nothing is read, so a record must parse whole. Names outside the
// top-level fields object, values that are not strings, a raw line break inside a string and a
// top-level array all give empty strings. The 200000 brackets test nesting depth.
INSTANTIATE_TEST_SUITE_P(
    Records, PatientOfRecordTest,
    ::testing::Values(
        PatientCase{"AsThePageWritesIt", Record(kGarcia), "Garcia", "Maria", "1988-03-14"},
        PatientCase{"NoNamesYet",
                    Record("\"applicant.familyName\": \"\", \"applicant.dateOfBirth\": \"\""), "",
                    "", ""},
        PatientCase{"FieldsMissing", Record("\"surgeon.familyName\": \"Ada\""), "", "", ""},
        PatientCase{"EscapesDecoded",
                    Record(R"("applicant.familyName": "M\u00fcller \"Mo\" \\ \ud83d\ude00",)"
                           R"("applicant.givenName": "Zo\u00EB")"),
                    "Müller \"Mo\" \\ \xF0\x9F\x98\x80", "Zoë", ""},
        PatientCase{"BrokenSurrogateIsReplaced", Record(R"("applicant.familyName": "A\ud800B")"),
                    "A\xEF\xBF\xBD"
                    "B",
                    "", ""},
        // Braces, brackets and quotes inside what comes first are not the record's.
        PatientCase{"NestedMembersBeforeTheFields",
                    Record(R"("applicant.givenName": "Maria")",
                           R"(  "kept": {"a": ["}", "{", {"fields": {"x": 1}}], "b": "\"}"},)"
                           "\n"),
                    "", "Maria", ""},
        PatientCase{"NamesThatAreNotText",
                    Record(R"("applicant.familyName": 7, "applicant.givenName": ["Maria"],)"
                           R"("applicant.dateOfBirth": null)"),
                    "", "", ""},
        // JSON's rule, and the page's: the last member of a name counts.
        PatientCase{"LastOfTwoMembersCounts",
                    Record(R"("applicant.familyName": "Old", "applicant.familyName": "New")"),
                    "New", "", ""},
        PatientCase{"FieldsOutsideFieldsAreNotTheRecords",
                    R"({"applicant.familyName": "Garcia", "fields": {}})", "", "", ""},
        PatientCase{"CutShortNamesNobody", Record(kGarcia).substr(0, 150), "", "", ""},
        PatientCase{"NotJson", "Garcia Maria 1988-03-14", "", "", ""},
        PatientCase{"AnArray", "[" + Record(kGarcia) + "]", "", "", ""},
        PatientCase{"Empty", "", "", "", ""},
        PatientCase{"RawLineBreakInAString", Record("\"applicant.familyName\": \"Gar\ncia\""), "",
                    "", ""},
        // Deeper than any recursion would survive.
        PatientCase{
            "VeryDeepMember",
            Record(R"("applicant.familyName": "Garcia")",
                   "  \"deep\": " + std::string(200000, '[') + std::string(200000, ']') + ",\n"),
            "Garcia", "", ""},
        PatientCase{"UnclosedDeepMember", "{\"deep\": " + std::string(200000, '{'), "", "", ""}),
    NamedCase());

struct StemCase {
    const char* name;
    const char* family;
    const char* given;
    const char* born;
    const char* stem;
};

class RecordFileStemTest : public ::testing::TestWithParam<StemCase> {};

TEST_P(RecordFileStemTest, FollowsThePrintedFilesRules) {
    const StemCase& c = GetParam();
    EXPECT_EQ(RecordFileStem(RecordPatient{c.family, c.given, c.born}), c.stem);
}

// Runs of spaces and tabs become one hyphen and are trimmed at the ends. Characters no file name
// may hold are dropped, while the apostrophe stays. Dots at both ends go. With no name left the
// stem is Tolv-Patient even when a date is known. The date is appended only as a valid
// year-month-day, so 1988-13-01, or a date with a path after it, is left out.
INSTANTIATE_TEST_SUITE_P(
    Patients, RecordFileStemTest,
    ::testing::Values(
        StemCase{"Whole", "Garcia", "Maria", "1988-03-14", "Garcia-Maria-1988-03-14"},
        StemCase{"FamilyNameOnly", "Garcia", "", "1988-03-14", "Garcia-1988-03-14"},
        StemCase{"GivenNameOnly", "  ", "Maria", "", "Maria"},
        StemCase{"NoDateOfBirth", "Nguyen", "Thi Lan", "", "Nguyen-Thi-Lan"},
        StemCase{"SpacesInNames", " de la  Cruz ", "Ana\tSofia", "2001-12-31",
                 "de-la-Cruz-Ana-Sofia-2001-12-31"},
        StemCase{"Accents", "Müller", "Zoë", "1990-04-15", "Müller-Zoë-1990-04-15"},
        StemCase{"WhatNoFileNameHolds", "O'Brien/Smith", "A:B*C?\"<>|\\", "1990-04-15",
                 "O'BrienSmith-ABC-1990-04-15"},
        StemCase{"DotsAtTheEnds", "..hidden.", "", "", "hidden"},
        StemCase{"OnlyWhatNoFileNameHolds", "///", "***", "1990-04-15", "Tolv-Patient"},
        StemCase{"NoNameButADate", "", "", "1988-03-14", "Tolv-Patient"},
        StemCase{"Nobody", "", "", "", "Tolv-Patient"},
        // Anything but a whole date is left out rather than carried into the name.
        StemCase{"DateAsTyped", "Garcia", "Maria", "03/14/1988", "Garcia-Maria"},
        StemCase{"NoSuchMonth", "Garcia", "Maria", "1988-13-01", "Garcia-Maria"},
        StemCase{"DateWithMore", "Garcia", "Maria", "1988-03-14/../x", "Garcia-Maria"}),
    NamedCase());

// With 300 letters in the family name the stem must be cut, and the cut comes out of the names,
// since the 11-character date suffix still closes the stem.
TEST(RecordFileStemTest, LongNamesAreCutButKeepTheDate) {
    const std::string stem =
        RecordFileStem(RecordPatient{std::string(300, 'a'), "Maria", "1988-03-14"});
    EXPECT_LE(stem.size(), 120u);
    EXPECT_EQ(stem.substr(stem.size() - 11), "-1988-03-14");
}

struct SeriesCase {
    const char* name;
    std::set<std::string> taken;
    const char* proposed;
};

class UntakenFileNameTest : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(UntakenFileNameTest, NumbersTheNameWhileItIsTaken) {
    const auto& taken = GetParam().taken;
    // The predicate is all UntakenFileName learns of the folder; here it answers from the row's
    // set, so the search is checked without touching a disk.
    EXPECT_EQ(UntakenFileName("Garcia-Maria", "tolv",
                              [&](const std::string& name) { return taken.count(name) > 0; }),
              GetParam().proposed);
}

// Takes the plain name and every numbered name from 2 to 999, 999 names in all, so the whole
// series is taken.
std::set<std::string> EveryNumberTaken() {
    std::set<std::string> taken{"Garcia-Maria.tolv"};
    for (int n = 2; n <= 999; ++n) {
        taken.insert("Garcia-Maria (" + std::to_string(n) + ").tolv");
    }
    return taken;
}

// The plain name is tried first and numbering starts at 2, each candidate checked in turn. In
// GapInTheSeries the free (2) wins over the higher (3), and a taken (2) alone leaves the plain
// name free. The extension is part of the compared name.
INSTANTIATE_TEST_SUITE_P(
    Folders, UntakenFileNameTest,
    ::testing::Values(
        SeriesCase{"Free", {}, "Garcia-Maria.tolv"},
        SeriesCase{"Taken", {"Garcia-Maria.tolv"}, "Garcia-Maria (2).tolv"},
        SeriesCase{
            "TwoTaken", {"Garcia-Maria.tolv", "Garcia-Maria (2).tolv"}, "Garcia-Maria (3).tolv"},
        // A gap is used: the first free name, not one past the highest number.
        SeriesCase{"GapInTheSeries",
                   {"Garcia-Maria.tolv", "Garcia-Maria (3).tolv"},
                   "Garcia-Maria (2).tolv"},
        SeriesCase{"OnlyANumberedOneTaken", {"Garcia-Maria (2).tolv"}, "Garcia-Maria.tolv"},
        SeriesCase{"OtherExtensionIsAnotherFile", {"Garcia-Maria.json"}, "Garcia-Maria.tolv"},
        // The command still asks before that one is replaced.
        SeriesCase{"EveryNumberTaken", EveryNumberTaken(), "Garcia-Maria (999).tolv"}),
    NamedCase());

struct DescriptionCase {
    const char* name;
    RecordPatient patient;
    std::string description;
};

class PatientDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(PatientDescriptionTest, NamesThePatientOnOneLine) {
    EXPECT_EQ(PatientDescription(GetParam().patient), GetParam().description);
}

// The date turns from 1988-03-14 into 03/14/1988 and is dropped when it is not a date. Without a
// given name the family name stands alone, and with neither name the line is empty despite a known
// date. In the controls row the two line breaks become one space, the trailing tab is trimmed and
// the 0x01 byte is removed outright, joining Ma and ria. In the last row the two-byte character
// straddles the cut, so it goes whole, with the letters after it.
INSTANTIATE_TEST_SUITE_P(
    Patients, PatientDescriptionTest,
    ::testing::Values(
        DescriptionCase{
            "Whole", {"Garcia", "Maria", "1988-03-14"}, "Maria Garcia, born 03/14/1988"},
        DescriptionCase{"NoDate", {"Garcia", "Maria", ""}, "Maria Garcia"},
        DescriptionCase{"FamilyNameOnly", {"Garcia", " ", "1988-03-14"}, "Garcia, born 03/14/1988"},
        DescriptionCase{"Nobody", {"", "", "1988-03-14"}, ""},
        // A file could hold anything: nothing in it may lay out the question.
        DescriptionCase{"LineBreaksAndControls",
                        {"Garcia\n\nReplace it now.", "Ma\x01ria\t", "not a date"},
                        "Maria Garcia Replace it now."},
        DescriptionCase{"LongNameCutAtACharacter",
                        {std::string(79, 'a') + "\xC3\xBC" + "zzz", "", ""},
                        std::string(79, 'a')}),
    NamedCase());

}  // namespace
}  // namespace praxora::testing
