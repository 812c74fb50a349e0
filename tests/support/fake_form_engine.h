#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/form_engine.h"

namespace praxora::testing {

// An engine that keeps its page state in memory and records what it was asked.
class FakeFormEngine : public IFormEngine {
public:
    // Page state.
    bool hasDocument = true;
    bool hasBufferElement = true;
    bool bufferIsTextArea = true;
    std::string buffer;
    // Scripts that "throw" when run.
    std::vector<std::string> failingScripts;
    // Scripts that put a text into the buffer and then "throw", as a page that refuses what
    // it was given and says why.
    std::vector<std::pair<std::string, std::string>> refusingScripts;
    // Runs inside RunScript, as the engine's nested main loop would run other events.
    std::function<void(const std::string&)> whileScriptRuns;
    // What the page does when a script runs (for example fill the buffer).
    std::function<void(const std::string&)> onScript;
    bool pdfPrintFails = false;
    // The print dialog's answer: a job was sent (else the dialog was cancelled).
    bool dialogSendsJob = true;
    // How a sent job ends; none: its end never comes.
    std::optional<PrintProgress> jobEnd = PrintProgress::HandedOn;
    // Runs while the engine prints, as its nested main loop would run other events.
    std::function<void()> whilePrinting;
    // The print's events still to come, delivered by WaitUntil as the event loop would.
    std::deque<PrintProgress> printEvents;
    int waits = 0;
    // The caller's stop, as the engine's waits see it.
    const bool* waitStop = nullptr;
    // Scripts the page takes too long for: their wait times out.
    std::vector<std::string> slowScripts;
    WaitOutcome lastOutcome = WaitOutcome::Finished;
    // Writes into the buffer fail (the engine did not answer); the old text stays.
    bool bufferWriteFails = false;

    // What the host asked for, in order: scripts, and "print" / "pdf" for printing.
    std::vector<std::string> navigations;
    std::vector<std::string> scripts;
    std::vector<std::string> calls;
    std::vector<std::string> pdfPaths;
    std::vector<PrintFileProposal> printProposals;
    IFormEngineEvents* sink = nullptr;

    void SetEventSink(IFormEngineEvents* eventSink) override { sink = eventSink; }

    // A navigation as CFormEngine hands it on: decided at once, and when refused, told
    // again from the event loop. True when it was refused.
    bool DeliverNavigation(const std::string& url) {
        if (sink == nullptr || !sink->OnBeforeNavigate(url)) {
            return false;
        }
        sink->OnNavigationRefused(url);
        return true;
    }
    void Navigate(const std::string& url) override { navigations.push_back(url); }

    bool RunScript(const std::string& script) override {
        scripts.push_back(script);
        calls.push_back(script);
        if (whileScriptRuns) {
            whileScriptRuns(script);
        }
        lastOutcome = WaitOutcome::Finished;
        // A stopped wait reports the call as unfinished; the page runs on regardless.
        if (Stopped()) {
            lastOutcome = WaitOutcome::Stopped;
            return false;
        }
        if (!hasDocument) {
            return false;
        }
        for (const auto& slow : slowScripts) {
            if (slow == script) {
                lastOutcome = WaitOutcome::TimedOut;
                return false;
            }
        }
        for (const auto& [refusing, why] : refusingScripts) {
            if (refusing == script) {
                buffer = why;
                return false;
            }
        }
        for (const auto& failing : failingScripts) {
            if (failing == script) {
                return false;
            }
        }
        if (onScript) {
            onScript(script);
        }
        return true;
    }

    BufferAccess WriteBuffer(const std::string& text) override {
        const BufferAccess access = bufferWriteFails ? BufferAccess::Failed : Access();
        if (access == BufferAccess::Done) {
            buffer = text.substr(0, text.find('\0'));
            calls.push_back("write:" + buffer);
        }
        return access;
    }

    BufferAccess ReadBuffer(std::string& text) override {
        const BufferAccess access = Access();
        if (access == BufferAccess::Done) {
            text = buffer.substr(0, buffer.find('\0'));
        }
        return access;
    }

    void SetWaitStop(const bool* stop) override { waitStop = stop; }
    WaitOutcome LastWaitOutcome() const override { return lastOutcome; }

    void PrintWithDialog(const PrintFileProposal& proposal) override {
        calls.push_back("print");
        printProposals.push_back(proposal);
        printEvents.clear();
        if (!dialogSendsJob) {
            printEvents.push_back(PrintProgress::Cancelled);
            return;
        }
        printEvents.push_back(PrintProgress::JobSent);
        if (jobEnd) {
            printEvents.push_back(*jobEnd);
        }
    }

    // One event per round, as the event loop brings them; a job's end comes after
    // whatever happens while the engine prints.
    WaitOutcome WaitUntil(const bool& done, std::chrono::milliseconds) override {
        ++waits;
        while (!done) {
            if (Stopped()) {
                return WaitOutcome::Stopped;
            }
            if (printEvents.empty()) {
                return WaitOutcome::TimedOut;
            }
            const PrintProgress next = printEvents.front();
            if (next != PrintProgress::JobSent && next != PrintProgress::Cancelled &&
                whilePrinting) {
                whilePrinting();
                if (Stopped()) {
                    return WaitOutcome::Stopped;
                }
            }
            printEvents.pop_front();
            if (sink != nullptr) {
                sink->OnPrintProgress(next);
            }
        }
        return WaitOutcome::Finished;
    }

    bool PrintToPdf(const std::string& path) override {
        calls.push_back("pdf");
        pdfPaths.push_back(path);
        if (whilePrinting) {
            whilePrinting();
        }
        return !pdfPrintFails && !Stopped();
    }

private:
    bool Stopped() const { return waitStop != nullptr && *waitStop; }

    BufferAccess Access() const {
        if (!hasDocument) {
            return BufferAccess::NoDocument;
        }
        if (!hasBufferElement) {
            return BufferAccess::NoElement;
        }
        return bufferIsTextArea ? BufferAccess::Done : BufferAccess::NotTextArea;
    }
};

}  // namespace praxora::testing
