#pragma once

#include <chrono>
#include <string>

#include "host/engine_backend.h"
#include "host/form_engine.h"

namespace praxora {

// The script bridge's policy over an adapter's primitives: page functions run in the
// page's world; the exchange buffer is looked up from the isolated world and read and
// written through the buffer's requests, so a page that redefines its globals cannot
// break the host's reads and writes. Each call waits for the engine's answer up to a
// generous bound, after which it gives up and reports a failure.
class CEngineScripts {
public:
    explicit CEngineScripts(IEngineBackend& backend) : m_backend(backend) {}

    // True when the script ran without throwing.
    bool RunScript(const std::string& script);
    ElementLookupStatus LookupBufferElement(BufferElementInfo& element);
    // The text ends at its first NUL; malformed UTF-8 is replaced by U+FFFD, so the
    // page receives exactly what a script string argument would have carried.
    BufferAccess WriteBuffer(const std::string& text);
    // The text is left as it was unless Done.
    BufferAccess ReadBuffer(std::string& text);

    WaitOutcome LastWaitOutcome() const { return m_lastOutcome; }

    // While set, a call also ends, unfinished, once *stop is true.
    void SetStop(const bool* stop) { m_stop = stop; }
    const bool* Stop() const { return m_stop; }

    // The bound of every call; 30 seconds unless a test sets another.
    static void SetTimeoutForTesting(std::chrono::milliseconds timeout);

private:
    template <typename Answer>
    AwaitedAnswer<Answer> Await(Answer* pending);

    IEngineBackend& m_backend;
    const bool* m_stop = nullptr;
    WaitOutcome m_lastOutcome = WaitOutcome::Finished;
};

}  // namespace praxora
