#pragma once

// How the buffer's requests (buffer_protocol.h) travel as WebKitGTK user messages,
// for both the host and its web-process extension. Texts travel as raw UTF-8 bytes
// ("ay"): a "read" reply carries them when its status is Done, a "write" request
// carries the text. A reply is named by its status letter rather than carrying it in
// a tuple: a tuple would make the engine serialize the text into a new buffer once
// more before sending it.
#include <glib.h>

#include "host/buffer_protocol.h"

namespace praxora::buffer_messages {

// The bytes of a "read" reply or a "write" request, or null when the parameters are
// not bytes. Transfer full.
inline GBytes* BytesOf(GVariant* parameters) {
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
        return nullptr;
    }
    return g_variant_get_data_as_bytes(parameters);
}

// The status a reply's name carries; Failed for any other name.
inline BufferAccess StatusOfReplyName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[1] != '\0') {
        return BufferAccess::Failed;
    }
    return buffer_protocol::StatusOfLetter(name[0]);
}

}  // namespace praxora::buffer_messages
