#include "host/json_text.h"

namespace praxora {

std::string JsonQuoted(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // The reserve allows about one escape per 16 bytes, plus the two quotes.
    out.reserve(text.size() + text.size() / 16 + 2);
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace praxora
