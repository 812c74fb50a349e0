#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/buffer_protocol.h"

// The exchange buffer on WebView2, which has no isolated script world: a script of ours
// that the engine adds to every document before the page's own scripts run keeps the
// DOM functions it needs from that moment, and answers the host's web messages. The
// page cannot replace what it holds, and a reply counts only with the document script's
// token, which the page never sees.
//
// Host to page (PostWebMessageAsString): "P", the operation ('r' read, 'w' write), the
// request's id, ':', and for a write the text.
// Page to host (chrome.webview.postMessage): the token, ':', the request's id, ':', the
// status letter (buffer_protocol::LetterOf), and for a read that was done, the value.
namespace praxora::webview2 {

// The document script for a token (letters and digits).
std::string BufferDocumentScript(const std::string& token);

std::wstring BufferReadRequest(const std::string& id);
// text is UTF-8; it is sent as UTF-16.
std::wstring BufferWriteRequest(const std::string& id, std::string_view text);

struct BufferReply {
    std::string id;
    BufferAccess status = BufferAccess::Failed;
    std::string text;  // UTF-8, up to the value's first NUL
};

// A key pressed with Ctrl or Alt in the page that the page did not take, as the document
// script reports it: "token:K:" flags (c, a, s) ':' the key's Windows virtual-key code.
struct HostKey {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    int virtualKey = 0;
};
std::optional<HostKey> ParseHostKey(std::wstring_view message, const std::string& token);

// A reply from the document script; nothing when the message is not one (another
// token, another shape).
std::optional<BufferReply> ParseBufferReply(std::wstring_view message, const std::string& token);

}  // namespace praxora::webview2
