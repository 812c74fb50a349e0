// Print preview on the real engine with the real page filled with test data: the time
// from the preview command to the first page drawn in the preview window, and the time
// to draw one page at fit-width zoom.
#include <wx/frame.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/preview/print_preview_dialog.h"
#include "bench/bench_timing.h"
#include "bench/form_page_bench.h"
#include "bench/timing_engine.h"
#include "host/tolv_view.h"
#include "tests/support/engine_wait.h"
#include "tests/support/fake_host_ui.h"

namespace {

using namespace std::chrono_literals;
using namespace praxora;
using praxora::bench::Clock;
using praxora::bench::Median;
using praxora::bench::Milliseconds;

// Shows the preview as the program does, but not modally: it closes once drawn.
class PreviewUi : public testing::FakeHostUi {
public:
    wxWindow* owner = nullptr;
    Clock::time_point commandStart;
    std::vector<double> firstPageMs;
    std::vector<double> pageDrawMs;
    std::vector<double> pageDraw2xMs;
    bool measureDrawing = true;
    int pages = 0;

    bool ShowPrintPreview(const std::string& pdfPath, const std::string&,
                          const std::function<void()>&) override {
        auto document = OpenPdfDocument(pdfPath);
        if (!document) {
            return false;
        }
        bool drawn = false;
        auto* dialog = new CPrintPreviewDialog(owner, std::move(document), {});
        dialog->SetFirstPageDrawnListener([&] {
            firstPageMs.push_back(Milliseconds(Clock::now() - commandStart));
            drawn = true;
        });
        dialog->SetFit(CPrintPreviewDialog::Fit::Width);
        dialog->Show();
        testing::RunLoopUntil([&] { return drawn; }, 10s);
        pages = dialog->PageCount();
        const double scale = dialog->Scale();
        dialog->Destroy();

        // Drawing alone, the first pages at the scale fit width gives in that window, at
        // the screen's density of 1 and of 2.
        if (!measureDrawing) {
            return true;
        }
        auto again = OpenPdfDocument(pdfPath);
        for (int page = 0; page < std::min(again->PageCount(), 8); ++page) {
            for (const double ratio : {1.0, 2.0}) {
                const auto start = Clock::now();
                const wxBitmap bitmap = again->RenderPage(page, scale, ratio);
                (ratio == 1.0 ? pageDrawMs : pageDraw2xMs)
                    .push_back(Milliseconds(Clock::now() - start));
            }
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    bench::FormPageBench session(argc, argv, "bench print");
    if (!session.Ok()) {
        return 1;
    }
    PreviewUi ui;
    ui.owner = session.Frame();
    bench::TimingEngine engine(session.Engine());
    CTolvView view(engine, ui);
    if (!session.LoadPage(view)) {
        return 1;
    }
    view.FillTestData();

    constexpr int kRuns = 7;
    std::vector<double> scriptMs;
    std::vector<double> pdfMs;
    for (int run = 0; run < kRuns; ++run) {
        engine.Reset();
        ui.commandStart = Clock::now();
        view.PrintPreview();
        scriptMs.push_back(engine.scriptMs);
        pdfMs.push_back(engine.pdfMs);
        testing::RunLoopFor(300ms);  // the page goes back to the form between runs
    }
    std::printf("preview of the test data, %d pages, %zu runs\n", ui.pages, ui.firstPageMs.size());
    std::printf("| preview command to first page drawn | median %.1f ms |\n",
                Median(ui.firstPageMs));
    std::printf("|   page's scripts (packet, back)     | median %.1f ms |\n", Median(scriptMs));
    std::printf("|   engine's PDF                      | median %.1f ms |\n", Median(pdfMs));
    std::printf("| one page drawn at fit width, 1x     | median %.1f ms |\n",
                Median(ui.pageDrawMs));
    std::printf("| one page drawn at fit width, 2x     | median %.1f ms |\n",
                Median(ui.pageDraw2xMs));
    const bool testDataShown = ui.firstPageMs.size() == kRuns;

    // Records with a long free text (the continuation field), once each: the time is the
    // page's packet and the engine's printing, which grow with the text.
    ui.measureDrawing = false;
    for (const int characters : {200'000, 2'000'000}) {
        const std::string fill =
            "{const line='Continued history: no symptoms reported, treated "
            "2019, records reviewed.\\n';document.querySelector("
            "'[name=\"additional.text\"]').value=line.repeat(Math.ceil(" +
            std::to_string(characters) + "/line.length)).slice(0," + std::to_string(characters) +
            ");}";
        if (!view.RunScript(fill)) {
            std::printf("| %d characters | the text could not be set |\n", characters);
            continue;
        }
        ui.firstPageMs.clear();
        ui.errors.clear();
        engine.Reset();
        const auto start = Clock::now();
        ui.commandStart = start;
        view.PrintPreview();
        const double total = Milliseconds(Clock::now() - start);
        if (ui.firstPageMs.empty()) {
            std::printf("| %d characters | no preview after %.0f ms (%s) |\n", characters, total,
                        ui.errors.empty() ? "nothing said" : ui.errors.front().c_str());
        } else {
            std::printf("| %d characters, %d pages | first page drawn after %.0f ms |\n",
                        characters, ui.pages, ui.firstPageMs.front());
        }
        std::printf("|   page's scripts (packet, back) | %.0f ms |\n", engine.scriptMs);
        std::printf("|   engine's PDF                  | %.0f ms |\n", engine.pdfMs);
        testing::RunLoopFor(300ms);
    }
    return testDataShown ? 0 : 1;
}
