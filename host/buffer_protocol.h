#pragma once

#include <string>

// The exchange buffer: a textarea of the form page that carries the host's texts in
// and out (records, defaults, recovery copies). Its id, the scripts that reach it and
// the statuses of every access to it are defined here once, for the host, the engine
// adapters and the engine's web-process extension alike.
namespace praxora {

// The outcome of any access to the buffer: a read or a write.
enum class BufferAccess {
    Done,         // done
    NoDocument,   // no document is loaded
    NoElement,    // the document has no element of the buffer's id
    NotTextArea,  // the element is not a textarea
    Failed,       // the engine failed or did not answer in time
};

namespace buffer_protocol {

// The name of the isolated script world the host reaches the buffer from. That world
// has its own globals, so a page that redefines document.getElementById or the
// textarea's value property does not change what the host reads and writes.
// WebView2 has no such world: there the buffer goes through a host object the page
// cannot replace.
constexpr const char* kScriptWorldName = "praxora";

// The two requests an adapter carries between the host and the page's process, when
// it moves the buffer's bytes by messages (WebKitGTK's user messages; on WebView2 web
// messages or PostSharedBufferToScript):
//   "read"   no text         answered by a status; with kDone, the value's UTF-8 bytes
//   "write"  the UTF-8 text  answered by a status
constexpr const char* kReadMessage = "read";
constexpr const char* kWriteMessage = "write";

// A status as one letter on the wire, and back. Any letter that is not a status
// reads as Failed.
char LetterOf(BufferAccess status);
BufferAccess StatusOfLetter(char letter);

// Script texts, run in the isolated world.
// Answers the value itself, or a number when there is none: 0 for no element, 1 for
// an element that is not a textarea. The value is never concatenated or wrapped,
// which would make the engine copy it.
const char* ReadScript();
// A function that assigns its argument to the buffer; answers 2 when done, else as
// ReadScript.
const char* WriteScript();
// The status a numeric answer of ReadScript or WriteScript stands for.
BufferAccess StatusOfNumber(double answer);

// The id of the buffer's element, for an engine's own script that reaches it.
const char* ElementId();

// A script expression, for the page's own world, that is the buffer's value: used by
// the page contract to hand the buffer's text to a page function or to fill it.
std::string ValueExpression();

}  // namespace buffer_protocol

}  // namespace praxora
