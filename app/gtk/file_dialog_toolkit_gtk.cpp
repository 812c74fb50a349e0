#include <gtk/gtk.h>
#include <wx/filedlg.h>

#include "app/file_dialog_toolkit.h"

namespace praxora {

namespace {

// The chooser would list a folder twice.
bool IsPlace(GtkFileChooser* chooser, const std::string& folder) {
    GSList* places = gtk_file_chooser_list_shortcut_folders(chooser);
    bool found = false;
    for (GSList* place = places; place != nullptr && !found; place = place->next) {
        found = folder == static_cast<const char*>(place->data);
    }
    g_slist_free_full(places, g_free);
    return found;
}

}  // namespace

void AddFileDialogPlaces(wxFileDialog& dialog, const std::vector<std::string>& folders) {
    // wxGTK's file dialog is a GtkFileChooserDialog; any other widget gets no places.
    GtkWidget* widget = dialog.GetHandle();
    if (widget == nullptr || !GTK_IS_FILE_CHOOSER(widget)) {
        return;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
    for (const std::string& folder : folders) {
        if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR) || IsPlace(chooser, folder)) {
            continue;
        }
        gtk_file_chooser_add_shortcut_folder(chooser, folder.c_str(), nullptr);
    }
}

void KeepOutOfRecentDocuments(const std::string& path) {
    // The chooser adds the file when it answers, before the dialog returns; the list is
    // written to disk only later, so taking it out now keeps it off the disk too.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        return;
    }
    GtkRecentManager* recent = gtk_recent_manager_get_default();
    if (gtk_recent_manager_has_item(recent, uri)) {
        gtk_recent_manager_remove_item(recent, uri, nullptr);
    }
    g_free(uri);
}

}  // namespace praxora
