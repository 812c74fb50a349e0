/*
 * Reads a saved record's JSON text just far enough to find the patient's family name, given name
 * and date of birth, and turns them into a file name stem, a one-line description for questions,
 * and a name not yet taken in a folder. JsonReader walks the text once with a single position.
 * PatientOfRecord drives it with nested ReadObject callbacks, reading the three wanted strings
 * from the top "fields" object and skipping every other value. A text whose top object does not
 * parse through its closing brace yields an empty patient, so RecordFileStem falls back to the
 * unnamed stem and PatientDescription to empty text.
 */
#include "host/record_file_name.h"

#include <cstddef>
#include <cstdint>

#include "host/host_texts.h"
#include "host/print_file_name.h"

namespace praxora {

namespace {

// Member names looked up inside the top-level "fields" object; any other member there is skipped.
constexpr const char* kFamilyNameField = "applicant.familyName";
constexpr const char* kGivenNameField = "applicant.givenName";
constexpr const char* kDateOfBirthField = "applicant.dateOfBirth";

// Enough for any real name in a question; a file could hold far more.
constexpr size_t kMaxDescribedNameBytes = 80;
// More records of one patient in one folder than any clinic keeps.
constexpr int kLastSeriesNumber = 999;

// Encodes one code point in one to four bytes, chosen by its range: U+00E9 gives 0xC3 (0xC0 | 0xE9
// >> 6) and then 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Just enough JSON to find a few string members two levels down: every other value is
// skipped by counting brackets, never by recursion.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    // White space is skipped first, so every Take and check sees the next meaningful character;
    // '\0' stands for the end of the text.
    char Peek() {
        SkipSpace();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }

    bool Take(char expected) {
        if (Peek() != expected) {
            return false;
        }
        ++m_pos;
        return true;
    }

    // Calls onMember for each member of the object that starts here, with the reader at
    // the member's value, which onMember must read or skip.
    template <class OnMember>
    bool ReadObject(OnMember onMember) {
        if (!Take('{')) {
            return false;
        }
        if (Take('}')) {
            return true;
        }
        do {
            std::string key;
            // A key must be a quoted string. When onMember returns false, the whole object fails,
            // so a broken inner value also fails every enclosing object. A trailing comma, as in
            // {"a":1,}, fails here because Peek then sees '}'.
            if (Peek() != '"' || !ReadString(&key) || !Take(':') || !onMember(key)) {
                return false;
            }
        } while (Take(','));
        return Take('}');
    }

    // The string that starts here, decoded into out (when given).
    bool ReadString(std::string* out) {
        // Bytes other than control characters are copied unchanged, so UTF-8 in the file passes
        // through as it is. The text is appended to out, so a caller that wants only this string
        // clears out first.
        if (!Take('"')) {
            return false;
        }
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                if (out != nullptr) {
                    *out += c;
                }
                continue;
            }
            // A backslash at the very end of the text leaves the string unterminated.
            if (m_pos >= m_text.size()) {
                return false;
            }
            const char escaped = m_text[m_pos++];
            char plain = '\0';
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    plain = escaped;
                    break;
                case 'b':
                    plain = '\b';
                    break;
                case 'f':
                    plain = '\f';
                    break;
                case 'n':
                    plain = '\n';
                    break;
                case 'r':
                    plain = '\r';
                    break;
                case 't':
                    plain = '\t';
                    break;
                case 'u': {
                    uint32_t code = 0;
                    if (!ReadHex4(code)) {
                        return false;
                    }
                    if (out != nullptr) {
                        AppendUtf8(*out, CombineSurrogates(code));
                    }
                    continue;
                }
                default:
                    return false;
            }
            if (out != nullptr) {
                *out += plain;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    // Skips the value that starts here, whatever it is.
    bool SkipValue() {
        const char first = Peek();
        if (first == '"') {
            return ReadString(nullptr);
        }
        if (first == '{' || first == '[') {
            // Quoted strings inside are passed through ReadString, so brackets inside them do not
            // count. For {"a":"}"} the depth becomes 1 at '{', the strings "a" and "}" are skipped
            // whole, and the last '}' brings it back to 0.
            size_t depth = 0;
            while (m_pos < m_text.size()) {
                const char c = m_text[m_pos];
                if (c == '"') {
                    if (!ReadString(nullptr)) {
                        return false;
                    }
                    continue;
                }
                ++m_pos;
                if (c == '{' || c == '[') {
                    ++depth;
                } else if ((c == '}' || c == ']') && --depth == 0) {
                    return true;
                }
            }
            return false;
        }
        // A bare value (a number, true, false, null) runs to the next separator or white space. An
        // empty run, as in {"a":,}, fails.
        const size_t start = m_pos;
        while (m_pos < m_text.size() &&
               std::string_view(",}] \t\r\n").find(m_text[m_pos]) == std::string_view::npos) {
            ++m_pos;
        }
        return m_pos > start;
    }

private:
    void SkipSpace() {
        while (m_pos < m_text.size() &&
               std::string_view(" \t\r\n").find(m_text[m_pos]) != std::string_view::npos) {
            ++m_pos;
        }
    }

    bool ReadHex4(uint32_t& code) {
        // Fewer than four characters left cannot hold the escape's digits.
        if (m_text.size() - m_pos < 4) {
            return false;
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
            // Each hex digit shifts the value one place: "00e9" gives 0xE9.
            code = code * 16 + digit;
        }
        return true;
    }

    // A high surrogate followed by an escaped low one is one character; any other
    // surrogate is a broken character.
    uint32_t CombineSurrogates(uint32_t high) {
        if (high < 0xD800 || high > 0xDFFF) {
            return high;
        }
        const size_t mark = m_pos;
        uint32_t low = 0;
        if (high <= 0xDBFF && m_text.substr(m_pos, 2) == "\\u") {
            m_pos += 2;
            if (ReadHex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
            }
            m_pos = mark;
        }
        return 0xFFFD;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

bool IsDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// YYYY-MM-DD with a month and a day that can be; the page never keeps anything else.
bool IsWholeDate(const std::string& date) {
    // Only the shape is checked: each month allows days 1 to 31.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') {
        return false;
    }
    const std::string_view text(date);
    if (!IsDigits(text.substr(0, 4)) || !IsDigits(text.substr(5, 2)) ||
        !IsDigits(text.substr(8, 2))) {
        return false;
    }
    // std::stoi cannot throw here, because both parts were checked to be digits.
    const int month = std::stoi(date.substr(5, 2));
    const int day = std::stoi(date.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Printable on one line: runs of white space one space, other control characters out, cut
// at a character.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ') {
                line += ' ';
            }
            continue;
        }
        if (c >= 0x20 && c != 0x7F) {
            line += ch;
        }
    }
    // The cut is at 80 bytes. When byte 80 is a continuation byte, end steps back to the first
    // byte of its character, so no multibyte character is split. Trailing spaces are trimmed
    // afterwards, because a cut can end on one.
    if (line.size() > kMaxDescribedNameBytes) {
        size_t end = kMaxDescribedNameBytes;
        while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) {
            --end;
        }
        line.erase(end);
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

}  // namespace

// Only string values count. A wanted field holding a number or an object is skipped and stays
// empty.
RecordPatient PatientOfRecord(std::string_view recordText) {
    RecordPatient found;
    JsonReader reader(recordText);
    const bool whole = reader.ReadObject([&](const std::string& member) {
        if (member != "fields" || reader.Peek() != '{') {
            return reader.SkipValue();
        }
        return reader.ReadObject([&](const std::string& field) {
            std::string* value = field == kFamilyNameField    ? &found.familyName
                                 : field == kGivenNameField   ? &found.givenName
                                 : field == kDateOfBirthField ? &found.dateOfBirth
                                                              : nullptr;
            if (value == nullptr || reader.Peek() != '"') {
                return reader.SkipValue();
            }
            // A later member of the same name wins, as it does for the page.
            value->clear();
            return reader.ReadString(value);
        });
    });
    // A broken text names nobody: what was read of it may not be what the page would read.
    return whole ? found : RecordPatient{};
}

std::string RecordFileStem(const RecordPatient& patient) {
    // Family name first, joined as FileNamePartOf makes it. "Smith" and "Anna" with 1980-04-02
    // give a stem such as Smith-Anna-1980-04-02. With both names empty, nothing is left and the
    // date alone is never used.
    std::string stem = FileNamePartOf(patient.familyName + " " + patient.givenName);
    if (stem.empty()) {
        return texts::kUnnamedRecordStem;
    }
    if (IsWholeDate(patient.dateOfBirth)) {
        stem += "-" + patient.dateOfBirth;
    }
    return stem;
}

std::string PatientDescription(const RecordPatient& patient) {
    const std::string given = OneLine(patient.givenName);
    const std::string family = OneLine(patient.familyName);
    // The given name comes first for reading, for example "Anna Smith, born 04/02/1980". An absent
    // name leaves no extra space.
    std::string description = given.empty()    ? family
                              : family.empty() ? given
                                               : given + " " + family;
    // Without a name, no date is added, so callers treat empty as "whose record is unknown".
    if (description.empty()) {
        return description;
    }
    if (IsWholeDate(patient.dateOfBirth)) {
        const std::string& date = patient.dateOfBirth;
        description +=
            ", born " + date.substr(5, 2) + "/" + date.substr(8, 2) + "/" + date.substr(0, 4);
    }
    return description;
}

// Tries "stem.ext", then "stem (2).ext", "stem (3).ext" and so on. After (999) the loop ends and
// returns that name without asking taken again.
std::string UntakenFileName(const std::string& stem, const std::string& extension,
                            const std::function<bool(const std::string& name)>& taken) {
    std::string name = stem + "." + extension;
    for (int number = 2; number <= kLastSeriesNumber && taken(name); ++number) {
        name = stem;
        name.append(" (").append(std::to_string(number)).append(").").append(extension);
    }
    return name;
}

}  // namespace praxora
