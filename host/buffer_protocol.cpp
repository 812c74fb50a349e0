/*
 * Builds the two scripts that reach the exchange buffer and maps each access status between the
 * enum, its one-letter wire form and the numbers the scripts answer, all from the single element
 * id kept here.
 */
#include "host/buffer_protocol.h"

namespace praxora::buffer_protocol {

namespace {

// The only place the host names the buffer's element.
constexpr const char* kElementId = "nativeBuffer";

// The text of a script that looks the element up first.
std::string WithElement(const char* before, const char* after) {
    // The lookup follows the caller's opening text, so the script's own code runs with e already
    // bound, as in "(function(){var e=document.getElementById('nativeBuffer');if(!e)...".
    return std::string(before) + "var e=document.getElementById('" + kElementId + "');" + after;
}

}  // namespace

// Failed, and any value outside the enum, falls through to 'F'.
char LetterOf(BufferAccess status) {
    switch (status) {
        case BufferAccess::Done:
            return 'D';
        case BufferAccess::NoDocument:
            return 'X';
        case BufferAccess::NoElement:
            return 'N';
        case BufferAccess::NotTextArea:
            return 'T';
        case BufferAccess::Failed:
            break;
    }
    return 'F';
}

BufferAccess StatusOfLetter(char letter) {
    switch (letter) {
        case 'D':
            return BufferAccess::Done;
        case 'X':
            return BufferAccess::NoDocument;
        case 'N':
            return BufferAccess::NoElement;
        case 'T':
            return BufferAccess::NotTextArea;
        default:
            return BufferAccess::Failed;
    }
}

const char* ReadScript() {
    // Built on the first call and kept for the program's life, so the returned pointer stays
    // valid.
    static const std::string script = WithElement(
        "(function(){",
        "if(!e)return 0;if(!(e instanceof HTMLTextAreaElement))return 1;return e.value;})()");
    return script.c_str();
}

const char* WriteScript() {
    static const std::string script = WithElement(
        "(function(t){",
        "if(!e)return 0;if(!(e instanceof HTMLTextAreaElement))return 1;e.value=t;return 2;})");
    return script.c_str();
}

// NoDocument never comes from a number; any answer other than 0, 1 or 2 counts as Failed.
BufferAccess StatusOfNumber(double answer) {
    if (answer == 2) {
        return BufferAccess::Done;
    }
    if (answer == 0) {
        return BufferAccess::NoElement;
    }
    return answer == 1 ? BufferAccess::NotTextArea : BufferAccess::Failed;
}

const char* ElementId() {
    return kElementId;
}

std::string ValueExpression() {
    return std::string("document.getElementById('") + kElementId + "').value";
}

}  // namespace praxora::buffer_protocol
