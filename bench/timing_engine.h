#pragma once

#include "bench/bench_timing.h"
#include "host/form_engine.h"

namespace praxora::bench {

// Passes every call to the real engine and adds up where the time went: page scripts
// and exchange-buffer transfers, and printing to a PDF. What a command spends beyond both is its
// own (files).
class TimingEngine : public IFormEngine {
public:
    explicit TimingEngine(IFormEngine& engine) : m_engine(engine) {}

    double scriptMs = 0;
    double bufferMs = 0;
    double pdfMs = 0;
    void Reset() { scriptMs = bufferMs = pdfMs = 0; }

    void SetEventSink(IFormEngineEvents* sink) override { m_engine.SetEventSink(sink); }
    void Navigate(const std::string& url) override { m_engine.Navigate(url); }
    bool RunScript(const std::string& script) override {
        return Timed(scriptMs, [&] { return m_engine.RunScript(script); });
    }
    BufferAccess WriteBuffer(const std::string& text) override {
        return Timed(bufferMs, [&] { return m_engine.WriteBuffer(text); });
    }
    BufferAccess ReadBuffer(std::string& text) override {
        return Timed(bufferMs, [&] { return m_engine.ReadBuffer(text); });
    }
    void SetWaitStop(const bool* stop) override { m_engine.SetWaitStop(stop); }
    WaitOutcome LastWaitOutcome() const override { return m_engine.LastWaitOutcome(); }
    WaitOutcome WaitUntil(const bool& done, std::chrono::milliseconds bound) override {
        return m_engine.WaitUntil(done, bound);
    }
    void PrintWithDialog(const PrintFileProposal& proposal) override {
        m_engine.PrintWithDialog(proposal);
    }
    bool PrintToPdf(const std::string& path) override {
        return Timed(pdfMs, [&] { return m_engine.PrintToPdf(path); });
    }

private:
    template <class Call>
    static auto Timed(double& total, Call call) -> decltype(call()) {
        const auto start = Clock::now();
        auto result = call();
        total += Milliseconds(Clock::now() - start);
        return result;
    }

    IFormEngine& m_engine;
};

}  // namespace praxora::bench
