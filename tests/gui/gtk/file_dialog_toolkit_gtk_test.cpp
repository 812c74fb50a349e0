// The file dialog's places, as GTK's file chooser lists them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/file_dialog_toolkit.h"
#include "tests/support/private_data_home.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;

// Lists the shortcut folders the GTK chooser behind the wx dialog holds. The list and its strings
// belong to the caller, so they are copied into std::string and then freed with g_slist_free_full
// and g_free.
std::vector<std::string> ShortcutFolders(wxFileDialog& dialog) {
    std::vector<std::string> folders;
    GSList* list = gtk_file_chooser_list_shortcut_folders(GTK_FILE_CHOOSER(dialog.GetHandle()));
    for (GSList* item = list; item != nullptr; item = item->next) {
        folders.emplace_back(static_cast<const char*>(item->data));
    }
    g_slist_free_full(list, g_free);
    return folders;
}

// The patients folder is passed twice and a folder that does not exist once. Only one patients
// entry may appear, for both the open style and the save style.
TEST(FileDialogPlacesTest, ListsEachFolderThatExistsOnce) {
    PrivateDataHome home;
    const fs::path patients = home.Root() / "data" / "Corvane" / "Praxora" / "Patients";
    fs::create_directories(patients);
    for (const long style : {long{wxFD_OPEN | wxFD_FILE_MUST_EXIST}, long{wxFD_SAVE}}) {
        wxFileDialog dialog(nullptr, "Places", home.Root().string(), "", "*.tolv", style);
        AddFileDialogPlaces(
            dialog, {patients.string(), (home.Root() / "gone").string(), patients.string()});
        EXPECT_EQ(ShortcutFolders(dialog), std::vector<std::string>{patients.string()});
    }
}

}  // namespace
}  // namespace praxora::testing
