#pragma once

#include <string>
#include <string_view>

#include "host/engine_backend.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier): the library's own name
typedef struct _WebKitWebContext WebKitWebContext;
// NOLINTNEXTLINE(bugprone-reserved-identifier): the library's own name
typedef struct _WebKitWebView WebKitWebView;

namespace praxora {

// Makes the context load our extension, from its folder in programFolder, into its web
// processes. Must come before the context starts its first one; a second call for the
// same context changes nothing.
void LoadBufferExtension(WebKitWebContext* context, const std::string& programFolder);

// The "send and receive the buffer's bytes" primitive: the buffer's requests as user
// messages to the extension (engine_backend.h). Without the extension the answer's
// status is Failed.
BufferAnswer* StartBufferReadInView(WebKitWebView* view);
BufferAnswer* StartBufferWriteInView(WebKitWebView* view, std::string_view text);

}  // namespace praxora
