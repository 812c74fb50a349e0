#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/engine_backend.h"

namespace praxora::testing {

// An engine backend whose engine lives in memory. Its answers and events come as an
// engine's do: from the event loop's rounds (PumpOnce), as callbacks. It records every
// primitive it was asked for and whether that happened inside one of its callbacks,
// which WebView2 forbids for anything that waits.
class FakeEngineBackend : public IEngineBackend {
public:
    struct Call {
        std::string what;
        bool insideCallback = false;
    };

    FakeEngineBackend() = default;
    FakeEngineBackend(const FakeEngineBackend&) = delete;
    FakeEngineBackend& operator=(const FakeEngineBackend&) = delete;
    // Answers still out were given up by their waits: the callbacks free them.
    ~FakeEngineBackend() override { DeliverAnswers(); }

    bool hasDocument = true;
    // False: the page hangs; nothing answers.
    bool answers = true;
    std::function<void(const std::string&, ScriptAnswer&)> scriptReply =
        [](const std::string&, ScriptAnswer& answer) { answer.ran = true; };
    std::function<void(BufferAnswer&)> bufferReply = [](BufferAnswer& answer) {
        answer.status = BufferAccess::Done;
    };
    bool pdfPrinted = true;
    // What the print dialog does, told one event per round.
    std::vector<PrintProgress> dialogProgress{PrintProgress::JobSent, PrintProgress::HandedOn};

    std::vector<Call> calls;
    std::vector<std::pair<std::string, ScriptWorld>> scripts;
    std::vector<std::string> writes;
    std::vector<PrintJobSetup> dialogPrints;
    int pumps = 0;

    // What ran inside a callback; empty when the rule held.
    std::vector<std::string> CallsInsideCallbacks() const {
        std::vector<std::string> inside;
        for (const Call& call : calls) {
            if (call.insideCallback) {
                inside.push_back(call.what);
            }
        }
        return inside;
    }
    size_t Count(const std::string& what) const {
        size_t count = 0;
        for (const Call& call : calls) {
            count += call.what == what ? 1 : 0;
        }
        return count;
    }

    // The engine's events, each delivered as its callback. A navigation answers whether
    // it was refused.
    bool Navigation(const std::string& url) {
        return InCallback(
            [&] { return m_events != nullptr && m_events->OnNavigationStarting(url); });
    }
    void NewWindow(const std::string& url) {
        InCallback([&] {
            if (m_events != nullptr) {
                m_events->OnNewWindowRequested(url);
            }
            return true;
        });
    }
    void DocumentComplete(const std::string& url) {
        InCallback([&] {
            if (m_events != nullptr) {
                m_events->OnDocumentComplete(url);
            }
            return true;
        });
    }
    void ProcessEnded() {
        hasDocument = false;
        InCallback([&] {
            if (m_events != nullptr) {
                m_events->OnProcessEnded();
            }
            return true;
        });
    }
    void Progress(PrintProgress progress) {
        InCallback([&] {
            if (m_events != nullptr) {
                m_events->OnPrintProgress(progress);
            }
            return true;
        });
    }

    // One turn of the event loop: the engine's answers and print events come, then the
    // tasks handed to the loop before this turn run (outside any callback).
    void RunEventLoopTurn() {
        if (answers) {
            DeliverAnswers();
        }
        if (!m_progress.empty()) {
            const PrintProgress next = m_progress.front();
            m_progress.pop_front();
            Progress(next);
        }
        std::deque<std::function<void()>> turn;
        turn.swap(m_posted);
        for (auto& task : turn) {
            task();
        }
    }
    void RunEventLoopUntilIdle() {
        for (int round = 0; round < 100 && (!m_posted.empty() || !m_progress.empty()); ++round) {
            RunEventLoopTurn();
        }
    }

    void SetEvents(IEngineBackendEvents* events) override { m_events = events; }
    bool HasDocument() const override { return hasDocument; }
    void Navigate(const std::string& url) override {
        Record("navigate " + url);
        hasDocument = true;
    }
    ScriptAnswer* StartScript(const std::string& script, ScriptWorld world) override {
        Record("script:" + script.substr(0, script.find('\n')));
        scripts.emplace_back(script, world);
        auto* answer = new ScriptAnswer;
        m_scripts.emplace_back(script, answer);
        return answer;
    }
    BufferAnswer* StartBufferRead() override {
        Record("read");
        auto* answer = new BufferAnswer;
        m_buffers.push_back(answer);
        return answer;
    }
    BufferAnswer* StartBufferWrite(std::string_view text) override {
        Record("write");
        writes.emplace_back(text);
        auto* answer = new BufferAnswer;
        m_buffers.push_back(answer);
        return answer;
    }
    void StartPrintWithDialog(const PrintJobSetup& setup) override {
        Record("print");
        dialogPrints.push_back(setup);
        m_progress.assign(dialogProgress.begin(), dialogProgress.end());
    }
    PdfAnswer* StartPrintToPdf(const std::string&) override {
        Record("pdf");
        auto* answer = new PdfAnswer;
        m_pdfs.push_back(answer);
        return answer;
    }
    void PostToEventLoop(std::function<void()> task) override {
        m_posted.push_back(std::move(task));
    }
    void PumpOnce(std::chrono::milliseconds maxWait) override {
        Record("pump");
        ++pumps;
        if (!answers && m_posted.empty() && m_progress.empty()) {
            std::this_thread::sleep_for(std::min(maxWait, std::chrono::milliseconds(2)));
        }
        RunEventLoopTurn();
    }

    // The engine's answers, as its callbacks: they fill the answers, or free those given up.
    void DeliverAnswers() {
        InCallback([&] {
            for (auto& [script, pending] : std::exchange(m_scripts, {})) {
                if (auto* answer = AnswerToFill(pending)) {
                    scriptReply(script, *answer);
                }
            }
            for (auto* pending : std::exchange(m_buffers, {})) {
                if (auto* answer = AnswerToFill(pending)) {
                    bufferReply(*answer);
                }
            }
            for (auto* pending : std::exchange(m_pdfs, {})) {
                if (auto* answer = AnswerToFill(pending)) {
                    answer->printed = pdfPrinted;
                }
            }
            return true;
        });
    }

private:
    void Record(const std::string& what) { calls.push_back(Call{what, m_insideCallback}); }

    template <typename Body>
    bool InCallback(Body body) {
        const bool outer = std::exchange(m_insideCallback, true);
        const bool result = body();
        m_insideCallback = outer;
        return result;
    }

    IEngineBackendEvents* m_events = nullptr;
    bool m_insideCallback = false;
    std::deque<std::function<void()>> m_posted;
    std::deque<PrintProgress> m_progress;
    std::vector<std::pair<std::string, ScriptAnswer*>> m_scripts;
    std::vector<BufferAnswer*> m_buffers;
    std::vector<PdfAnswer*> m_pdfs;
};

}  // namespace praxora::testing
