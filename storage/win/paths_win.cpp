// Windows side of the path helpers.
#include "storage/paths.h"
#include "storage/win/win_calls.h"

#include <string>

namespace praxora {

namespace {

// Longest path the wide calls take, in the "\\?\" form.
constexpr DWORD kLongestPath = 32768;

// Letters, digits, the punctuation listed and ':', '@' and '/' stay as they are. Everything else
// is escaped, including space, '%', '?', '#' and every byte of 0x80 or above, so UTF-8 characters
// go out byte by byte.
bool IsUnreservedInUrl(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '!' || c == '$' || c == '&' || c == '\'' ||
           c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == ';' || c == '=' ||
           c == ':' || c == '@' || c == '/';
}

// Backslashes become '/', and every byte outside the set becomes %XX in uppercase hex: a space
// gives "%20" and the byte 0xC3 gives "%C3". Because '%' itself is escaped, Unescape gives back
// exactly the original path.
std::string EscapeForUrl(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            out += '/';
        } else if (IsUnreservedInUrl(byte)) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// Takes either case of hex digit; -1 tells Unescape that the escape is broken.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// False on a broken escape or an escaped NUL, which no path may hold.
bool Unescape(const std::string& text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two characters after it: in "ab%4", i is 2 and i + 2 equals the size, so the
        // text is refused.
        if (i + 2 >= text.size()) {
            return false;
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        // "%41" gives 4 * 16 + 1 = 65, the byte 'A'. The loop then steps past both digits.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only the letter and the colon are checked; callers test the separator themselves.
bool StartsWithDrive(const std::string& text) {
    return text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':';
}

}  // namespace

const char kPathSeparator = '\\';

// Counts the leading characters that form the root. "C:\x" gives 3, "C:x" gives 2, "\x" gives 1
// and "x" gives 0. For "\\srv\sh\x", share_end steps past "srv\" to 6 and past "sh\" to 9, giving
// 9.
std::size_t RootLength(const std::string& path) {
    const auto separator = [&](std::size_t i) {
        return i < path.size() && (path[i] == '\\' || path[i] == '/');
    };
    // Past the server's name and the share's, with the separator after them.
    const auto share_end = [&](std::size_t server) {
        std::size_t end = server;
        for (int names = 0; names < 2 && end < path.size(); ++names) {
            end = path.find_first_of("\\/", end);
            // A name with no separator after it runs to the end of the path, so the root ends
            // there too.
            end = end == std::string::npos ? path.size() : end + 1;
        }
        return end;
    };
    // The long forms "\\?\UNC\server\share\" and "\\?\C:\".
    if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) {
        return share_end(8);
    }
    if (path.compare(0, 4, "\\\\?\\") == 0) {
        // Whatever follows the prefix is measured again: "\\?\C:\x" gives 4 + 3 = 7.
        return 4 + RootLength(path.substr(4));
    }
    if (StartsWithDrive(path)) {
        return separator(2) ? 3 : 2;
    }
    if (separator(0) && separator(1)) {
        return share_end(2);  // "\\server\share\": the share is part of the root
    }
    return separator(0) ? 1 : 0;
}

std::string GetExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A full buffer means the name was cut short: try again with more room.
        if (length < buffer.size()) {
            buffer.resize(length);
            return win::PathFromSystem(buffer);
        }
        if (buffer.size() >= kLongestPath) {
            return {};
        }
        // The buffer doubles from MAX_PATH until it reaches kLongestPath; past that the name is
        // given up.
        buffer.resize(buffer.size() * 2);
    }
}

bool PathExists(const std::string& path) {
    return !path.empty() &&
           GetFileAttributesW(win::SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string MakeAbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    const std::wstring wide = win::SystemPath(path);
    // Asked with no buffer, the call returns the room needed, terminator included. On success the
    // second call returns the length without it, so any result of needed or more, or 0, leaves the
    // input unchanged.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed) {
        return path;
    }
    full.resize(length);
    return win::PathFromSystem(full);
}

// "C:\a b\x.tolv" gives "file:///C:/a%20b/x.tolv"; "\\server\share\x" gives
// "file://server/share/x". Relative paths have no URL.
std::string FileUrlFromPath(const std::string& path) {
    if (StartsWithDrive(path) && path.size() >= 3 && (path[2] == '\\' || path[2] == '/')) {
        return "file:///" + EscapeForUrl(path);
    }
    if (path.size() > 2 && (path[0] == '\\' || path[0] == '/') &&
        (path[1] == '\\' || path[1] == '/')) {
        return "file://" + EscapeForUrl(path.substr(2));
    }
    return {};
}

// '?' and '#' are refused anywhere, since EscapeForUrl escapes them and a path's own URL never
// holds them bare.
std::string PathFromFileUrl(const std::string& url) {
    static const std::string kScheme = "file://";
    if (url.size() <= kScheme.size() || url.compare(0, kScheme.size(), kScheme) != 0 ||
        url.find_first_of("?#") != std::string::npos) {
        return {};
    }
    std::string rest = url.substr(kScheme.size());
    if (rest.compare(0, 10, "localhost/") == 0) {
        rest = rest.substr(9);
    }
    std::string path;
    // rest is never empty here: the size test above demands at least one character after the
    // scheme.
    if (rest[0] == '/') {
        // file:///C:/... : a drive path.
        if (!Unescape(rest.substr(1), path) || !StartsWithDrive(path) || path.size() < 3 ||
            path[2] != '/') {
            return {};
        }
    } else {
        // file://server/share/... : a UNC path.
        std::string tail;
        // A UNC URL needs at least server and share: "server/share" passes, "server" alone is
        // refused.
        if (!Unescape(rest, tail) || tail.find('/') == std::string::npos) {
            return {};
        }
        path = "//" + tail;
    }
    // Slashes are swapped only after unescaping, so an escaped "%2F" also ends up as a backslash.
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

}  // namespace praxora
