// The preview of the real page: the engine's PDF holds the packet as it prints, the
// preview window pages through it, and nothing of it is left afterwards.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <poppler.h>
#include <wx/fileconf.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/preview/print_preview_dialog.h"
#include "host/webkitgtk/webkit_printing.h"
#include "tests/engine/form_window_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
using PrintPreviewTest = FormWindowTest;

struct PdfFacts {
    int pages = 0;
    std::string text;
};

PdfFacts ReadPdf(const std::string& path) {
    PdfFacts facts;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, nullptr);
    g_free(uri);
    if (document == nullptr) {
        return facts;
    }
    facts.pages = poppler_document_get_n_pages(document);
    for (int i = 0; i < facts.pages; ++i) {
        PopplerPage* page = poppler_document_get_page(document, i);
        gchar* text = poppler_page_get_text(page);
        facts.text += text != nullptr ? text : "";
        g_free(text);
        g_object_unref(page);
    }
    g_object_unref(document);
    return facts;
}

// Counts the desktop's recent-documents list announcing a change. The toolkit adds a printed
// file a moment after the job and then announces it: once it has, an entry that is kept
// out is already gone.
class RecentDocumentChanges {
public:
    RecentDocumentChanges()
        : m_handler(g_signal_connect(gtk_recent_manager_get_default(), "changed",
                                     G_CALLBACK(&RecentDocumentChanges::Changed), &m_count)) {}
    ~RecentDocumentChanges() {
        g_signal_handler_disconnect(gtk_recent_manager_get_default(), m_handler);
    }
    RecentDocumentChanges(const RecentDocumentChanges&) = delete;
    RecentDocumentChanges& operator=(const RecentDocumentChanges&) = delete;

    bool Announced() {
        using namespace std::chrono_literals;
        return RunLoopUntil([this] { return m_count > 0; }, 10s);
    }

private:
    static void Changed(GtkRecentManager*, gpointer count) { ++*static_cast<int*>(count); }

    int m_count = 0;
    gulong m_handler;
};

void SendKey(wxWindow* window, int keyCode, bool control = false) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = keyCode;
    key.m_controlDown = control;
    key.SetEventObject(window);
    window->ProcessWindowEvent(key);
}

TEST_F(PrintPreviewTest, PreviewShowsEverySheetOfThePacketAndLeavesNothing) {
    ASSERT_TRUE(View().RunScript("fillTestData();"));
    ASSERT_TRUE(View().RunScript("preparePrintPacket();"));
    const std::string sheets =
        ReadPageValue(View(), "String(document.querySelectorAll('#printPacket .sheet').length)");
    ASSERT_GE(std::stoi(sheets), 2);

    std::string pdfPath;
    bool paged = false;
    m_ui.whilePreviewOpen = [&](const std::string& path, const std::function<void()>&) {
        pdfPath = path;
        const PdfFacts pdf = ReadPdf(path);
        EXPECT_EQ(pdf.pages, std::stoi(sheets));
        EXPECT_NE(pdf.text.find("Page 1 of " + sheets), std::string::npos);
        EXPECT_NE(pdf.text.find("TESTPATIENT"), std::string::npos);
        EXPECT_EQ(pdf.text.find("Save civil surgeon defaults"), std::string::npos)
            << "the screen's toolbar printed";

        auto document = OpenPdfDocument(path);
        ASSERT_NE(document, nullptr);
        auto* dialog = new CPrintPreviewDialog(m_frame, std::move(document), {});
        dialog->Show();
        RunLoopFor(200ms);  // its first size and layout come from the window manager
        EXPECT_EQ(dialog->CurrentPage(), 0);
        EXPECT_EQ(dialog->PageCount(), std::stoi(sheets));
        EXPECT_EQ(dialog->CurrentFit(), CPrintPreviewDialog::Fit::Width);
        // At fit width a page is taller than the window: PgDn goes down by a screen,
        // so it takes more than one to reach the next page, and none is skipped.
        SendKey(dialog, WXK_PAGEDOWN);
        EXPECT_EQ(dialog->CurrentPage(), 0);
        int presses = 1;
        while (dialog->CurrentPage() == 0 && presses < 20) {
            SendKey(dialog, WXK_PAGEDOWN);
            ++presses;
        }
        EXPECT_EQ(dialog->CurrentPage(), 1);
        SendKey(dialog, WXK_END);
        EXPECT_EQ(dialog->CurrentPage(), dialog->PageCount() - 1);
        SendKey(dialog, WXK_HOME);
        EXPECT_EQ(dialog->CurrentPage(), 0);
        dialog->ShowPage(1);
        EXPECT_EQ(dialog->CurrentPage(), 1);
        // The page in view stays in view when the zoom changes.
        const int fitWidth = dialog->ZoomPercent();
        SendKey(dialog, '+', true);
        EXPECT_EQ(dialog->CurrentFit(), CPrintPreviewDialog::Fit::Custom);
        EXPECT_NEAR(dialog->ZoomPercent(), fitWidth * 1.25, 1.0);
        EXPECT_EQ(dialog->CurrentPage(), 1);
        SendKey(dialog, '0', true);
        EXPECT_EQ(dialog->CurrentFit(), CPrintPreviewDialog::Fit::Width);
        EXPECT_NEAR(dialog->ZoomPercent(), fitWidth, 1);  // scroll bars may come and go
        dialog->Destroy();
        paged = true;
    };
    View().PrintPreview();
    ASSERT_TRUE(paged);
    EXPECT_FALSE(fs::exists(pdfPath));
    EXPECT_FALSE(fs::exists(fs::path(pdfPath).parent_path()));
}

// The zoom the user chose is the one the next preview opens at, also after the program
// started again (a settings file read afresh).
TEST_F(PrintPreviewTest, PreviewOpensAtFitWidthThenAtTheZoomLastChosen) {
    ASSERT_TRUE(View().RunScript("fillTestData();"));
    const fs::path settingsFile = m_root / "Praxora.conf";
    auto openSettings = [&] {
        return std::make_unique<wxFileConfig>("Praxora", "Corvane", settingsFile.string(),
                                              wxString(), wxCONFIG_USE_LOCAL_FILE);
    };
    std::vector<std::pair<CPrintPreviewDialog::Fit, int>> opened;
    int choice = 0;
    m_ui.whilePreviewOpen = [&](const std::string& path, const std::function<void()>&) {
        auto settings = openSettings();
        auto* dialog = new CPrintPreviewDialog(m_frame, OpenPdfDocument(path), {}, settings.get());
        dialog->Show();
        RunLoopFor(100ms);  // its first size and layout come from the window manager
        opened.emplace_back(dialog->CurrentFit(), dialog->ZoomPercent());
        if (choice == 0) {
            dialog->SetFit(CPrintPreviewDialog::Fit::Page);
        } else if (choice == 1) {
            dialog->Zoom(2.0);
            opened.emplace_back(dialog->CurrentFit(), dialog->ZoomPercent());
        }
        ++choice;
        dialog->Destroy();
    };
    for (int run = 0; run < 3; ++run) {
        View().PrintPreview();
    }
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0].first, CPrintPreviewDialog::Fit::Width);
    EXPECT_EQ(opened[1].first, CPrintPreviewDialog::Fit::Page);
    EXPECT_EQ(opened[3].first, CPrintPreviewDialog::Fit::Custom);
    EXPECT_EQ(opened[3].second, opened[2].second) << "the chosen zoom in percent";
}

// On a screen that doubles its pixels, pages are drawn with twice the pixels, not
// stretched from a drawing at one.
TEST_F(PrintPreviewTest, PagesAreDrawnAtTheScreensDensity) {
    ASSERT_TRUE(View().RunScript("fillTestData();"));
    m_ui.whilePreviewOpen = [&](const std::string& path, const std::function<void()>&) {
        auto document = OpenPdfDocument(path);
        ASSERT_NE(document, nullptr);
        const wxBitmap single = document->RenderPage(0, 1.5, 1.0);
        const wxBitmap twice = document->RenderPage(0, 1.5, 2.0);
        EXPECT_EQ(twice.GetWidth(), 2 * single.GetWidth());
        EXPECT_DOUBLE_EQ(twice.GetScaleFactor(), 2.0);
        EXPECT_NEAR(twice.GetLogicalWidth(), single.GetLogicalWidth(), 1.0);
    };
    View().PrintPreview();
    EXPECT_EQ(m_ui.previews.size(), 1u);
}

// The locale the desktop gives, for one test; skipped where it is not installed.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : m_earlier(std::setlocale(LC_ALL, nullptr)) {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_earlier.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool Active() const { return m_active; }

private:
    std::string m_earlier;
    bool m_active = false;
};

// The file printer's name is translated; the PDF of the preview must not depend on it.
TEST_F(PrintPreviewTest, PreviewPdfIsMadeUnderAGermanDesktop) {
    const ScopedLocale german("de_DE.UTF-8");
    if (!german.Active()) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/bootstrap makes it)";
    }
    const std::string printer = FilePrinterName();
    ASSERT_FALSE(printer.empty());
    EXPECT_NE(printer, "Print to File") << "the toolkit's texts were not translated";

    ASSERT_TRUE(View().RunScript("fillTestData();"));
    PdfFacts pdf;
    m_ui.whilePreviewOpen = [&](const std::string& path, const std::function<void()>&) {
        pdf = ReadPdf(path);
    };
    View().PrintPreview();
    EXPECT_TRUE(m_ui.errors.empty());
    EXPECT_GE(pdf.pages, 2);
    EXPECT_NE(pdf.text.find("TESTPATIENT"), std::string::npos);
}

// Nothing of the preview in the desktop's recent documents: the toolkit records every
// file printed, and the preview's PDF is private.
TEST_F(PrintPreviewTest, PreviewPdfStaysOutOfTheRecentDocuments) {
    std::string uri;
    m_ui.whilePreviewOpen = [&](const std::string& path, const std::function<void()>&) {
        gchar* text = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        uri = text;
        g_free(text);
    };
    View().PrintPreview();
    ASSERT_FALSE(uri.empty());
    // A fixed wait: after earlier previews of the same file a change is announced while
    // this job's entry is still listed, so no announcement marks the entry's end.
    RunLoopFor(800ms);
    EXPECT_FALSE(gtk_recent_manager_has_item(gtk_recent_manager_get_default(), uri.c_str()));
}

// The print dialog, answered with Cancel once the file printer is chosen in it, as a
// user would choose it; what it then proposed for the file.
struct DialogAnswer {
    // The button pressed once the file printer is chosen.
    int response = GTK_RESPONSE_CANCEL;
    bool answered = false;
    int looks = 0;
    std::string outputUri;
};

void FindTreeViews(GtkWidget* widget, gpointer found) {
    if (GTK_IS_TREE_VIEW(widget)) {
        static_cast<std::vector<GtkTreeView*>*>(found)->push_back(GTK_TREE_VIEW(widget));
    }
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), FindTreeViews, found);
    }
}

// Selects the row of the printer list that holds the file printer.
void ChooseFilePrinter(GtkPrintUnixDialog* dialog) {
    std::vector<GtkTreeView*> views;
    FindTreeViews(GTK_WIDGET(dialog), &views);
    const std::string wanted = FilePrinterName();
    for (GtkTreeView* view : views) {
        GtkTreeModel* model = gtk_tree_view_get_model(view);
        GtkTreeIter row;
        for (bool more = model != nullptr && gtk_tree_model_get_iter_first(model, &row); more;
             more = gtk_tree_model_iter_next(model, &row)) {
            for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
                if (!g_type_is_a(gtk_tree_model_get_column_type(model, column), G_TYPE_OBJECT)) {
                    continue;
                }
                GObject* object = nullptr;
                gtk_tree_model_get(model, &row, column, &object, -1);
                GtkPrinter* printer = nullptr;
                if (object != nullptr && GTK_IS_PRINTER(object)) {
                    printer = GTK_PRINTER(object);
                } else if (object != nullptr) {
                    g_object_unref(object);
                }
                const bool match = printer != nullptr && wanted == gtk_printer_get_name(printer);
                if (printer != nullptr) {
                    g_object_unref(printer);
                }
                if (match) {
                    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &row);
                    return;
                }
            }
        }
    }
}

gboolean AnswerPrintDialog(gpointer data) {
    auto* answer = static_cast<DialogAnswer*>(data);
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        if (!GTK_IS_PRINT_UNIX_DIALOG(item->data) ||
            !gtk_widget_get_visible(GTK_WIDGET(item->data))) {
            continue;
        }
        auto* dialog = GTK_PRINT_UNIX_DIALOG(item->data);
        // A printer list that never shows the file printer still ends in a Cancel.
        if (gtk_print_unix_dialog_get_selected_printer(dialog) == nullptr && ++answer->looks < 25) {
            ChooseFilePrinter(dialog);
            continue;  // its options come with the next look
        }
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
        const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
        answer->outputUri = uri != nullptr ? uri : "";
        g_object_unref(settings);
        gtk_dialog_response(GTK_DIALOG(dialog), answer->response);
        answer->answered = true;
    }
    g_list_free(windows);
    return answer->answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST_F(PrintPreviewTest, CancelledPrintLeavesTheFormWhereTheUserWas) {
    ASSERT_TRUE(View().RunScript("fillTestData();"));
    // A field well down the form, focused and scrolled to, as a user would leave it.
    ASSERT_TRUE(
        View().RunScript("{const field=[...document.querySelectorAll('#form input[name]')]"
                         ".filter((e)=>e.type==='text'&&e.offsetParent!==null)[25];"
                         "field.focus();field.scrollIntoView({block:'center'});}"));
    RunLoopFor(100ms);  // the page settles its scroll position over its next frames
    const std::string field = ReadPageValue(View(), "document.activeElement.name");
    const std::string scrolled = ReadPageValue(View(), "String(Math.round(window.scrollY))");
    ASSERT_FALSE(field.empty());
    ASSERT_GT(std::stoi(scrolled), 500);

    DialogAnswer answer;
    const guint answering = g_timeout_add(200, AnswerPrintDialog, &answer);
    View().Print();
    if (!answer.answered) {
        g_source_remove(answering);
    }
    ASSERT_TRUE(answer.answered) << "no print dialog came up";
    // A new form prints to a file named after its patient, in the Patients folder.
    gchar* expected = g_filename_to_uri(
        (m_root / "data/Corvane/Praxora/Patients/TESTPATIENT-Fictitia-Sample.pdf").c_str(), nullptr,
        nullptr);
    EXPECT_EQ(answer.outputUri, expected);
    g_free(expected);
    // The form comes back from the packet on the page's next turn.
    RunLoopUntil(
        [&] {
            return View().RunScript("if(document.body.classList.contains('packet-mode'))throw 0;");
        },
        5s);
    EXPECT_EQ(ReadPageValue(View(), "String(document.body.classList.contains('packet-mode'))"),
              "false");
    EXPECT_EQ(ReadPageValue(View(), "document.activeElement.name"), field);
    EXPECT_EQ(ReadPageValue(View(), "String(Math.round(window.scrollY))"), scrolled);
}

// A packet printed to a file holds the patient's data like the record: readable by the
// user only, and not listed among the desktop's recent documents.
TEST_F(PrintPreviewTest, PacketPrintedToAFileIsPrivate) {
    ASSERT_TRUE(View().RunScript("fillTestData();"));
    DialogAnswer answer;
    answer.response = GTK_RESPONSE_OK;
    RecentDocumentChanges changes;
    const guint answering = g_timeout_add(200, AnswerPrintDialog, &answer);
    View().Print();
    if (!answer.answered) {
        g_source_remove(answering);
    }
    ASSERT_TRUE(answer.answered) << "no print dialog came up";
    gchar* path = g_filename_from_uri(answer.outputUri.c_str(), nullptr, nullptr);
    ASSERT_NE(path, nullptr) << answer.outputUri;
    const fs::path printed = path;
    g_free(path);
    ASSERT_TRUE(fs::exists(printed)) << printed;
    EXPECT_GT(fs::file_size(printed), 1000u);
    EXPECT_EQ(fs::status(printed).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(changes.Announced()) << "the toolkit did not record the printed file";
    EXPECT_FALSE(
        gtk_recent_manager_has_item(gtk_recent_manager_get_default(), answer.outputUri.c_str()));
}

// Presses the busy bar's Cancel once the bar has been asked for and the page is at work.
struct CancelPress {
    FakeHostUi* ui = nullptr;
    bool pressed = false;
};

gboolean PressCancel(gpointer data) {
    auto* press = static_cast<CancelPress*>(data);
    if (!press->ui->busyShown || !press->ui->busyCancel) {
        return G_SOURCE_CONTINUE;
    }
    press->ui->busyCancel();
    press->pressed = true;
    return G_SOURCE_REMOVE;
}

// A long record's packet takes seconds: the window's loop keeps running meanwhile, and
// Cancel gives the form back as it was, with no preview and no message.
TEST_F(PrintPreviewTest, CancelWhileALongPacketIsMadeReturnsToTheForm) {
    ASSERT_TRUE(View().RunScript("fillTestData();"));
    ASSERT_TRUE(
        View().RunScript("{const field=document.querySelector('[name=\"additional.text\"]');"
                         "field.value='Lorem ipsum dolor sit amet. '.repeat(72000);"
                         "const name=document.querySelector('[name=\"applicant.givenName\"]');"
                         "name.focus();name.scrollIntoView({block:'center'});}"));
    RunLoopFor(100ms);  // the page settles its scroll position over its next frames
    const std::string scrolled = ReadPageValue(View(), "String(Math.round(window.scrollY))");

    // The window's own events, as a 50 ms timer sees them while the page works.
    std::vector<std::chrono::steady_clock::time_point> ticks{std::chrono::steady_clock::now()};
    const guint ticking = g_timeout_add(
        50,
        [](gpointer times) -> gboolean {
            static_cast<std::vector<std::chrono::steady_clock::time_point>*>(times)->push_back(
                std::chrono::steady_clock::now());
            return G_SOURCE_CONTINUE;
        },
        &ticks);
    CancelPress press{&m_ui};
    const guint pressing = g_timeout_add(300, PressCancel, &press);
    const auto started = std::chrono::steady_clock::now();
    View().PrintPreview();
    const auto took = std::chrono::steady_clock::now() - started;
    g_source_remove(ticking);
    ticks.push_back(std::chrono::steady_clock::now());
    std::chrono::steady_clock::duration longestGap{};
    for (size_t i = 1; i < ticks.size(); ++i) {
        longestGap = std::max(longestGap, ticks[i] - ticks[i - 1]);
    }
    if (!press.pressed) {
        g_source_remove(pressing);
    }
    ASSERT_TRUE(press.pressed) << "the preview finished before Cancel could be pressed";
    EXPECT_TRUE(m_ui.previews.empty());
    EXPECT_TRUE(m_ui.errors.empty());
    EXPECT_FALSE(m_ui.busyShown);
    // The loop ran all along: never a second without a tick.
    EXPECT_LT(longestGap, 1s)
        << "the window froze for "
        << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count() << " ms of "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(ReadPageValue(View(), "String(document.body.classList.contains('packet-mode'))"),
              "false");
    EXPECT_EQ(ReadPageValue(View(), "document.activeElement.name"), "applicant.givenName");
    EXPECT_EQ(ReadPageValue(View(), "String(Math.round(window.scrollY))"), scrolled);
}

}  // namespace
}  // namespace praxora::testing
