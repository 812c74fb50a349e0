/*
 * Answers two questions about a URL from engine_policy's constants: whether it starts with an
 * allowed scheme, and whether it is the start page.
 */
#include "host/engine_policy.h"

#include <algorithm>

#include "host/command_link.h"

namespace praxora::engine_policy {

bool IsAllowedScheme(std::string_view url) {
    return std::any_of(kAllowedSchemes.begin(), kAllowedSchemes.end(),
                       [&](std::string_view scheme) {
                           // Only the URL's prefix is lowercased and compared, so "FILE:x" matches
                           // "file:"; a URL shorter than the scheme never matches.
                           return url.size() >= scheme.size() &&
                                  LowerAscii(std::string(url.substr(0, scheme.size()))) == scheme;
                       });
}

bool IsStartPage(std::string_view url) {
    return url == kStartPage;
}

}  // namespace praxora::engine_policy
