#include "host/webkitgtk/webkit_printing.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <chrono>
#include <cstring>
#include <set>

#include "host/webkitgtk/main_loop_wait.h"

namespace praxora {

namespace {

GtkPageSetup* NewLetterPageSetup() {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* letter = gtk_paper_size_new(GTK_PAPER_NAME_LETTER);
    gtk_page_setup_set_paper_size_and_default_margins(setup, letter);
    gtk_paper_size_free(letter);
    return setup;
}

// The dialog's choices (printer, copies, ...) of the last print, for the next dialog.
GtkPrintSettings* g_lastDialogSettings = nullptr;

// Follows one operation to its end ("finished" follows "failed" too). The flags are
// reached only through the handlers, which go with the watch.
class OperationWatch {
public:
    explicit OperationWatch(WebKitPrintOperation* operation) : m_operation(operation) {
        m_finished = g_signal_connect(operation, "finished", G_CALLBACK(OnFinished), this);
        m_failed = g_signal_connect(operation, "failed", G_CALLBACK(OnFailed), this);
    }
    ~OperationWatch() {
        g_signal_handler_disconnect(m_operation, m_finished);
        g_signal_handler_disconnect(m_operation, m_failed);
    }
    OperationWatch(const OperationWatch&) = delete;
    OperationWatch& operator=(const OperationWatch&) = delete;

    // True when the operation ended within the bound, before any stop, without failing.
    bool WaitForEnd(std::chrono::milliseconds bound, const bool* stop = nullptr) {
        return PumpUntil(PumpMainLoopOnce, m_ended, bound, stop) == WaitOutcome::Finished &&
               !m_didFail;
    }

private:
    static void OnFinished(WebKitPrintOperation*, gpointer self) {
        static_cast<OperationWatch*>(self)->m_ended = true;
    }
    static void OnFailed(WebKitPrintOperation*, GError*, gpointer self) {
        static_cast<OperationWatch*>(self)->m_didFail = true;
    }

    WebKitPrintOperation* m_operation;
    gulong m_finished = 0;
    gulong m_failed = 0;
    bool m_ended = false;
    bool m_didFail = false;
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
    auto& uris = PrivateUris();
    for (auto uri = uris.begin(); uri != uris.end();) {
        if (gtk_recent_manager_has_item(recent, uri->c_str())) {
            gtk_recent_manager_remove_item(recent, uri->c_str(), nullptr);
            uri = uris.erase(uri);
        } else {
            ++uri;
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

void PrintWebViewWithDialog(WebKitWebView* view, const PrintFileProposal& proposal,
                            const std::function<void()>& jobSent, const bool* stop,
                            std::chrono::milliseconds jobBound) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* owner = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    GtkPageSetup* setup = NewLetterPageSetup();
    webkit_print_operation_set_page_setup(operation, setup);

    GtkPrintSettings* settings = g_lastDialogSettings != nullptr
                                     ? gtk_print_settings_copy(g_lastDialogSettings)
                                     : gtk_print_settings_new();
    // Printing to a file proposes the record's name in the record's folder, so one
    // packet does not overwrite another; the format stays the one last chosen.
    const std::string name = proposal.documentName.empty() ? "output" : proposal.documentName;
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

    // Modal; the engine prints on after it closes, so a sent job is waited for.
    OperationWatch watch(operation);
    if (webkit_print_operation_run_dialog(operation, owner) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
        if (g_lastDialogSettings != nullptr) {
            g_object_unref(g_lastDialogSettings);
        }
        g_lastDialogSettings =
            gtk_print_settings_copy(webkit_print_operation_get_print_settings(operation));
        if (jobSent) {
            jobSent();
        }
        watch.WaitForEnd(jobBound, stop);
    }
    g_object_unref(setup);
    g_object_unref(operation);
}

bool PrintWebViewToPdf(WebKitWebView* view, const std::string& path,
                       std::chrono::milliseconds bound, const bool* stop) {
    const std::string uri = FileUri(path);
    const std::string printer = FilePrinterName();
    if (uri.empty() || printer.empty()) {
        return false;
    }
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, printer.c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
    GtkPageSetup* setup = NewLetterPageSetup();

    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, setup);
    KeepOutOfRecentDocuments(uri);
    bool printed = false;
    {
        OperationWatch watch(operation);
        webkit_print_operation_print(operation);
        printed = watch.WaitForEnd(bound, stop);
    }
    g_object_unref(operation);
    g_object_unref(setup);
    g_object_unref(settings);
    return printed;
}

}  // namespace praxora
