#pragma once

#include <string>

namespace praxora {

// A JSON string literal of a UTF-8 text, quotes included: quote, backslash and the
// control characters are escaped; every other byte stays as it is.
std::string JsonQuoted(const std::string& text);

}  // namespace praxora
