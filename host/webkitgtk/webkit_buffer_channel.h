#pragma once

#include <string>

#include "host/form_engine.h"

// NOLINTNEXTLINE(bugprone-reserved-identifier): the library's own name
typedef struct _WebKitWebContext WebKitWebContext;
// NOLINTNEXTLINE(bugprone-reserved-identifier): the library's own name
typedef struct _WebKitWebView WebKitWebView;

namespace praxora {

// Makes the context load our extension into its web processes. Must come before the
// context starts its first one; a second call for the same context changes nothing.
void LoadBufferExtension(WebKitWebContext* context);

// Reads and writes the exchange buffer through the extension, waiting for its answer
// up to the bound. Without the extension (or without an answer) they fail.
BufferAccess ReadBufferThroughExtension(WebKitWebView* view, std::string& text,
                                        unsigned timeoutMilliseconds);
BufferAccess WriteBufferThroughExtension(WebKitWebView* view, const std::string& text,
                                         unsigned timeoutMilliseconds);

}  // namespace praxora
