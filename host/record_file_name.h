#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace praxora {

// Who a record is about, as far as naming its file and asking about it need: read from
// the record's text (the page's JSON), never changed. Fields missing or not text are empty.
struct RecordPatient {
    std::string familyName;
    std::string givenName;
    std::string dateOfBirth;  // as the record holds it, YYYY-MM-DD when whole
};

// The patient a record text holds; nobody for a text that is not one whole JSON object.
// Reads without recursion, so any text, however deep or long, is safe to give it.
RecordPatient PatientOfRecord(std::string_view recordText);

// What a new record's file is named after, without extension: family name, given name and
// date of birth joined by hyphens by the printed file's rules ("Garcia-Maria-1988-03-14");
// the usual new-record name when the record names nobody.
std::string RecordFileStem(const RecordPatient& patient);

// "Maria Garcia, born 03/14/1988" for a question about a file; empty when the record names
// nobody. Control characters are left out and long names cut, as the text comes from a file.
std::string PatientDescription(const RecordPatient& patient);

// "<stem>.<extension>", or "<stem> (2).<extension>", "<stem> (3).<extension>"... the first
// that is not taken; the last one tried when every one is.
std::string UntakenFileName(const std::string& stem, const std::string& extension,
                            const std::function<bool(const std::string& name)>& taken);

}  // namespace praxora
