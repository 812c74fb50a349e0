#include "host/commands.h"

#include "host/command_link.h"
#include "host/tolv_view.h"

namespace praxora {

const std::vector<CommandRow>& CommandTable() {
    namespace ids = command_ids;
    using M = MenuName;
    static const std::vector<CommandRow> table{
        {"new", ids::kFileNew, M::File, false, "&New Patient", "Ctrl+N",
         [](CTolvView& view) { view.NewRecord(); }},
        {"open", ids::kFileOpen, M::File, false, "&Open Patient...", "Ctrl+O",
         [](CTolvView& view) { view.OpenRecord(); }},
        {"save", ids::kFileSave, M::File, false, "&Save", "Ctrl+S",
         [](CTolvView& view) { view.SaveRecord(false); }},
        {"save-as", ids::kFileSaveAsRecord, M::File, false, "Save &As...", "Shift+Ctrl+S",
         [](CTolvView& view) { view.SaveRecord(true); }},
        {"preview", ids::kFilePrintPreview, M::File, true, "Print Pre&view", "",
         [](CTolvView& view) { view.PrintPreview(); }},
        {"print", ids::kFilePrint, M::File, false, "&Print...", "Ctrl+P",
         [](CTolvView& view) { view.Print(); }},
        // Posted: the window closes after the command link or menu event returned.
        {"exit", ids::kAppExit, M::File, true, "E&xit", "Ctrl+Q",
         [](CTolvView& view) { view.CloseWindow(); }},
        // Apply comes first in its menu, although Save has the lower id.
        {"defaults-apply", ids::kToolsApplyDefaults, M::Tools, false,
         "Apply Civil Surgeon Defaults", "",
         [](CTolvView& view) { view.ApplySurgeonDefaults(true); }},
        {"defaults-save", ids::kToolsSaveDefaults, M::Tools, false, "Save Civil Surgeon Defaults",
         "", [](CTolvView& view) { view.SaveSurgeonDefaults(); }},
        // Fill Test Data's link word has been "fake" from the first page on; a link written
        // with it keeps working, so the word stays although the menu names it otherwise.
        {"fake", ids::kToolsFillTestData, M::Tools, false, "Fill Test Data", "",
         [](CTolvView& view) { view.FillTestData(); }},
        {"help", ids::kAppHelp, M::Help, false, "Praxora &Help", "F1",
         [](CTolvView& view) { view.ShowHelp(); }},
        {"about", ids::kAppAboutBox, M::Help, false, "About Praxora", "",
         [](CTolvView& view) { view.ShowAboutBox(); }},
        // The page's own: a change to keep a copy of, and the recovery bar's buttons.
        {"changed", 0, M::None, false, "", "", [](CTolvView& view) { view.NoteFormChanged(); }},
        {"recovery-restore", 0, M::None, false, "", "",
         [](CTolvView& view) { view.RestoreRecoveryCopy(); }},
        {"recovery-discard", 0, M::None, false, "", "",
         [](CTolvView& view) { view.DiscardRecoveryCopy(); }},
        {"recovery-undo", 0, M::None, false, "", "",
         [](CTolvView& view) { view.UndoRecoveryDiscard(); }},
        {"recovery-close", 0, M::None, false, "", "",
         [](CTolvView& view) { view.CloseRecoveryBar(); }},
    };
    return table;
}

std::string MenuText(const CommandRow& row) {
    std::string text = row.label;
    if (*row.accelerator != '\0') {
        text += std::string("\t") + row.accelerator;
    }
    return text;
}

const CommandRow* CommandForWord(const std::string& word) {
    const std::string lowered = LowerAscii(word);
    for (const CommandRow& row : CommandTable()) {
        if (lowered == row.word) {
            return &row;
        }
    }
    return nullptr;
}

const CommandRow* CommandForMenuId(int menuId) {
    for (const CommandRow& row : CommandTable()) {
        if (row.menuId == menuId && menuId != 0) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace praxora
