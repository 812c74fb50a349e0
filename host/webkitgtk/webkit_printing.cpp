#include "host/webkitgtk/webkit_printing.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>

#include "host/engine_policy.h"
#include "host/webkitgtk/main_loop_wait.h"

namespace praxora {

namespace {

GtkPageSetup* NewPolicyPageSetup() {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* paper = gtk_paper_size_new(engine_policy::kPaper.name);
    gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
    gtk_paper_size_free(paper);
    return setup;
}

// An operation is let go once its own signal has been handled, not during it.
gboolean UnrefLater(gpointer object) {
    g_object_unref(object);
    return G_SOURCE_REMOVE;
}

// The answer of a print to PDF, with the operation it follows; freed when the
// operation has ended ("finished" follows "failed" too).
struct PdfJob {
    PdfAnswer* answer = nullptr;
    WebKitPrintOperation* operation = nullptr;
    GtkPrintSettings* settings = nullptr;
    GtkPageSetup* setup = nullptr;
    bool failed = false;

    static void OnFailed(WebKitPrintOperation*, GError*, gpointer self) {
        static_cast<PdfJob*>(self)->failed = true;
    }
    static void OnFinished(WebKitPrintOperation*, gpointer self) {
        auto* job = static_cast<PdfJob*>(self);
        if (auto* answer = AnswerToFill(job->answer)) {
            answer->printed = !job->failed;
        }
        g_signal_handlers_disconnect_by_data(job->operation, job);
        g_idle_add(UnrefLater, job->operation);
        g_object_unref(job->setup);
        g_object_unref(job->settings);
        delete job;
    }
};

// The file printer is known by what it is: the virtual printer of the toolkit's file
// backend, which writes PDF. Its name is translated ("In Datei drucken"), so a name
// written here would only match in English.
gboolean FindFilePrinter(GtkPrinter* printer, gpointer data) {
    GtkPrintBackend* backend = gtk_printer_get_backend(printer);
    const bool fileBackend =
        backend != nullptr && std::strcmp(G_OBJECT_TYPE_NAME(backend), "GtkPrintBackendFile") == 0;
    if (fileBackend && gtk_printer_is_virtual(printer) && gtk_printer_accepts_pdf(printer)) {
        *static_cast<std::string*>(data) = gtk_printer_get_name(printer);
        return TRUE;  // found: the enumeration stops here
    }
    return FALSE;
}

// The toolkit adds every file printed to its recent documents, a moment after the job
// ends. The preview's PDF is private and short-lived: its entry is taken out again when
// the list announces the change, before the list is saved (the hook runs ahead of the
// manager's own handler, which writes the file).
std::set<std::string>& PrivateUris() {
    static std::set<std::string> uris;
    return uris;
}

gboolean DropPrivateEntries(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
    auto* recent = GTK_RECENT_MANAGER(g_value_get_object(&parameters[0]));
    // Each address stays watched for as long as the program runs: the toolkit may add the
    // same file again (a later preview, a second announcement), and it must go each time.
    for (const std::string& uri : PrivateUris()) {
        if (gtk_recent_manager_has_item(recent, uri.c_str())) {
            gtk_recent_manager_remove_item(recent, uri.c_str(), nullptr);
        }
    }
    return TRUE;  // stays hooked
}

void KeepOutOfRecentDocuments(const std::string& uri) {
    static bool hooked = false;
    if (!hooked) {
        GtkRecentManager* recent = gtk_recent_manager_get_default();
        const guint changed = g_signal_lookup("changed", G_OBJECT_TYPE(recent));
        if (changed == 0) {
            return;
        }
        g_signal_add_emission_hook(changed, 0, DropPrivateEntries, nullptr, nullptr);
        hooked = true;
    }
    PrivateUris().insert(uri);
}

std::string FileUri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        return {};
    }
    std::string text = uri;
    g_free(uri);
    return text;
}

}  // namespace

std::string FilePrinterName() {
    // The toolkit lists its file printer as soon as the backend loads; stopping at it
    // spares waiting for network printers.
    std::string name;
    gtk_enumerate_printers(FindFilePrinter, &name, nullptr, TRUE);
    return name;
}

// A packet printed to a file holds what the record holds: the file is made readable by
// the user only before the printer writes into it, and kept out of the recent documents.
// Returns its path; empty when the job goes to a real printer.
std::string DialogPrint::PrivateOutputFile(GtkPrintSettings* settings) {
    const char* printer = gtk_print_settings_get_printer(settings);
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if (printer == nullptr || uri == nullptr || FilePrinterName() != printer) {
        return {};
    }
    std::unique_ptr<char, decltype(&g_free)> path(g_filename_from_uri(uri, nullptr, nullptr),
                                                  &g_free);
    if (!path) {
        return {};
    }
    KeepOutOfRecentDocuments(uri);
    const int file = g_open(path.get(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) {
        g_close(file, nullptr);
    }
    g_chmod(path.get(), 0600);
    return path.get();
}

DialogPrint::~DialogPrint() {
    Forget();
    if (m_lastSettings != nullptr) {
        g_object_unref(m_lastSettings);
    }
}

void DialogPrint::Forget() {
    if (m_job != nullptr) {
        g_signal_handler_disconnect(m_job, m_finished);
        g_signal_handler_disconnect(m_job, m_failed);
        g_idle_add(UnrefLater, m_job);
        m_job = nullptr;
    }
}

void DialogPrint::OnFailed(WebKitPrintOperation*, GError*, gpointer self) {
    static_cast<DialogPrint*>(self)->m_jobFailed = true;
}

void DialogPrint::OnFinished(WebKitPrintOperation*, gpointer self) {
    auto* print = static_cast<DialogPrint*>(self);
    if (!print->m_privateFile.empty()) {
        // The file printer may have replaced the file it was given: private again.
        g_chmod(print->m_privateFile.c_str(), 0600);
    }
    const bool failed = print->m_jobFailed;
    const Progress progress = print->m_progress;
    print->Forget();
    if (progress) {
        progress(failed ? PrintProgress::Failed : PrintProgress::HandedOn);
    }
}

void DialogPrint::Start(WebKitWebView* view, const PrintFileProposal& proposal, Progress progress) {
    Forget();
    m_progress = std::move(progress);
    m_jobFailed = false;
    m_privateFile.clear();
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* owner = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    GtkPageSetup* setup = NewPolicyPageSetup();
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(setup);

    GtkPrintSettings* settings =
        engine_policy::kRememberLastPrintSettings && m_lastSettings != nullptr
            ? gtk_print_settings_copy(m_lastSettings)
            : gtk_print_settings_new();
    // Printing to a file proposes the record's name in the record's folder, so one
    // packet does not overwrite another; the format stays the one last chosen.
    const std::string name = proposal.documentName.empty()
                                 ? std::string(engine_policy::kFallbackPrintFileName)
                                 : proposal.documentName;
    const char* format = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT);
    const std::string extension = format != nullptr ? format : "pdf";
    const std::string uri = proposal.folder.empty()
                                ? std::string()
                                : FileUri(proposal.folder + "/" + name + "." + extension);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI,
                           uri.empty() ? nullptr : uri.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);

    // Followed from before the dialog: the engine prints on after it closes.
    m_job = operation;
    m_finished = g_signal_connect(operation, "finished", G_CALLBACK(OnFinished), this);
    m_failed = g_signal_connect(operation, "failed", G_CALLBACK(OnFailed), this);
    if (webkit_print_operation_run_dialog(operation, owner) !=
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        Forget();
        if (m_progress) {
            m_progress(PrintProgress::Cancelled);
        }
        return;
    }
    if (m_lastSettings != nullptr) {
        g_object_unref(m_lastSettings);
    }
    m_lastSettings = gtk_print_settings_copy(webkit_print_operation_get_print_settings(operation));
    m_privateFile = PrivateOutputFile(m_lastSettings);
    if (m_progress) {
        m_progress(PrintProgress::JobSent);
    }
}

PdfAnswer* StartWebViewPrintToPdf(WebKitWebView* view, const std::string& path) {
    auto* answer = new PdfAnswer;
    const std::string uri = FileUri(path);
    const std::string printer = FilePrinterName();
    auto* job = new PdfJob;
    job->answer = answer;
    job->settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(job->settings, printer.c_str());
    gtk_print_settings_set(job->settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(job->settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
    job->setup = NewPolicyPageSetup();
    job->operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(job->operation, job->settings);
    webkit_print_operation_set_page_setup(job->operation, job->setup);
    if (uri.empty() || printer.empty()) {
        // Answered from the event loop, as an engine's failure would be.
        job->failed = true;
        g_idle_add(
            [](gpointer data) -> gboolean {
                PdfJob::OnFinished(nullptr, data);
                return G_SOURCE_REMOVE;
            },
            job);
        return answer;
    }
    KeepOutOfRecentDocuments(uri);
    g_signal_connect(job->operation, "failed", G_CALLBACK(PdfJob::OnFailed), job);
    g_signal_connect(job->operation, "finished", G_CALLBACK(PdfJob::OnFinished), job);
    webkit_print_operation_print(job->operation);
    return answer;
}

bool PrintWebViewToPdf(WebKitWebView* view, const std::string& path,
                       std::chrono::milliseconds bound, const bool* stop) {
    const auto printed =
        AwaitAnswer(StartWebViewPrintToPdf(view, path), PumpMainLoopOnce, bound, stop);
    return printed.answer && printed.answer->printed;
}

}  // namespace praxora
