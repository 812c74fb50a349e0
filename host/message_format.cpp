/*
 * Expands message formats and assembles failure messages. FormatMessageText walks the format once,
 * turning %n into the platform line break and each %s into the next argument; MessageWithCause
 * puts the path and cause, when given, under the fixed line after a blank line.
 */
#include "host/message_format.h"

#include "host/host_texts.h"

namespace praxora {

std::string FormatMessageText(const std::string& format,
                              std::initializer_list<std::string> arguments) {
    std::string message;
    message.reserve(format.size());
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' at the end of the format, or before any character other than n or s, is copied as
        // it is.
        const char directive = (format[i] == '%' && i + 1 < format.size()) ? format[i + 1] : '\0';
        if (directive == 'n') {
            message += texts::kLineBreak;
            ++i;
        } else if (directive == 's') {
            // A %s past the last argument expands to nothing, and arguments left over are ignored.
            if (next != arguments.end()) {
                message += *next++;
            }
            ++i;
        } else {
            message += format[i];
        }
    }
    return message;
}

std::string MessageWithCause(const std::string& fixed, const std::string& path,
                             const std::string& cause) {
    std::string message = fixed;
    // Example: "Could not save.", an empty path and the cause "Disk full." give "Could not
    // save.\n\nDisk full.".
    if (!path.empty() || !cause.empty()) {
        message += "\n";
    }
    for (const std::string* line : {&path, &cause}) {
        if (!line->empty()) {
            message += "\n" + *line;
        }
    }
    return message;
}

}  // namespace praxora
