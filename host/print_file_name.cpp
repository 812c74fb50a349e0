#include "host/print_file_name.h"

#include <cstring>

#include "host/host_texts.h"

namespace praxora {

namespace {

// Long enough for any real name, short enough for a folder path to fit in front of it.
constexpr size_t kMaxNameBytes = 100;

bool IsRefused(unsigned char c) {
    return c < 0x20 || c == 0x7F || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

// Cut at a UTF-8 character's start, so no character is left half.
void CutAtCharacter(std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return;
    }
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.erase(end);
}

}  // namespace

std::string FileNamePartOf(const std::string& text) {
    std::string name;
    bool gap = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            gap = !name.empty();
            continue;
        }
        if (IsRefused(c)) {
            continue;
        }
        if (gap) {
            name += '-';
            gap = false;
        }
        name += ch;
    }
    CutAtCharacter(name, kMaxNameBytes);
    // Windows drops trailing dots and spaces; a leading dot hides the file elsewhere.
    while (!name.empty() && (name.back() == '.' || name.back() == '-')) {
        name.pop_back();
    }
    const size_t first = name.find_first_not_of(".-");
    name.erase(0, first == std::string::npos ? name.size() : first);
    return name;
}

std::string PrintFileNameFor(const std::string& patientName) {
    std::string name = FileNamePartOf(patientName);
    return name.empty() ? std::string(texts::kProposedPrintName) : name;
}

}  // namespace praxora
