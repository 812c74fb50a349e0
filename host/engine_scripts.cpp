/*
 * Runs the script bridge over a backend. Each call first checks that the backend has a document,
 * then starts a request and waits for its answer through Await. Await pumps the backend's event
 * loop until the answer comes, the shared timeout passes or the stop flag is set, and it records
 * the outcome for LastWaitOutcome. The timeout is a single file-wide value, so a test's change
 * reaches every instance.
 */
#include "host/engine_scripts.h"

#include <algorithm>
#include <string_view>

#include "storage/utf8_codec.h"

namespace praxora {

namespace {

std::chrono::milliseconds g_timeout{30000};

}  // namespace

void CEngineScripts::SetTimeoutForTesting(std::chrono::milliseconds timeout) {
    g_timeout = timeout;
}

template <typename Answer>
AwaitedAnswer<Answer> CEngineScripts::Await(Answer* pending) {
    auto answer = AwaitAnswer(
        pending, [this](std::chrono::milliseconds maxWait) { m_backend.PumpOnce(maxWait); },
        g_timeout, m_stop);
    m_lastOutcome = answer.outcome;
    return answer;
}

bool CEngineScripts::RunScript(const std::string& script) {
    if (!m_backend.HasDocument()) {
        return false;
    }
    // The script's completion value is never used, so it is replaced by undefined:
    // otherwise an assignment of a large text would also be copied back to the host.
    // The line break ends a trailing line comment of the script.
    const auto call = Await(m_backend.StartScript(script + "\n;void 0;", ScriptWorld::Page));
    return call.answer && call.answer->ran;
}

ElementLookupStatus CEngineScripts::LookupBufferElement(BufferElementInfo& element) {
    if (!m_backend.HasDocument()) {
        return ElementLookupStatus::NoDocument;
    }
    const auto call =
        Await(m_backend.StartScript(buffer_protocol::LookupScript(), ScriptWorld::Isolated));
    // The lookup answers with exactly one status letter; any other length, a throw or no answer at
    // all counts as a failed lookup.
    if (!call.answer || !call.answer->ran || call.answer->text.size() != 1) {
        return ElementLookupStatus::LookupFailed;
    }
    // Done means the element is a text area; NotTextArea still counts as found, with the flag
    // cleared.
    switch (buffer_protocol::StatusOfLetter(call.answer->text[0])) {
        case BufferAccess::Done:
            element.isTextArea = true;
            return ElementLookupStatus::Found;
        case BufferAccess::NotTextArea:
            element.isTextArea = false;
            return ElementLookupStatus::Found;
        case BufferAccess::NoElement:
            return ElementLookupStatus::NotFound;
        case BufferAccess::NoDocument:
            return ElementLookupStatus::NoDocument;
        case BufferAccess::Failed:
            break;
    }
    return ElementLookupStatus::LookupFailed;
}

BufferAccess CEngineScripts::WriteBuffer(const std::string& text) {
    if (!m_backend.HasDocument()) {
        return BufferAccess::NoDocument;
    }
    // find returns npos when there is no NUL, so min keeps the whole text; "ab\0cd" sends "ab".
    const std::string_view sent(text.data(), std::min(text.find('\0'), text.size()));
    std::string repaired;
    // A repaired copy is made only when validation fails; otherwise the caller's bytes are passed
    // on as they are.
    const bool valid = utf8::ValidPrefixLength(sent.data(), sent.size()) == sent.size();
    if (!valid) {
        utf8::AppendWithReplacement(sent.data(), sent.size(), repaired);
    }
    const auto call = Await(m_backend.StartBufferWrite(valid ? sent : std::string_view(repaired)));
    // No answer (a timeout or a stop) gives Failed; LastWaitOutcome tells which of the two
    // happened.
    return call.answer ? call.answer->status : BufferAccess::Failed;
}

BufferAccess CEngineScripts::ReadBuffer(std::string& text) {
    if (!m_backend.HasDocument()) {
        return BufferAccess::NoDocument;
    }
    const auto call = Await(m_backend.StartBufferRead());
    if (!call.answer) {
        return BufferAccess::Failed;
    }
    if (call.answer->status == BufferAccess::Done) {
        text = std::move(call.answer->text);
    }
    return call.answer->status;
}

}  // namespace praxora
