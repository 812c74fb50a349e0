#pragma once

#include <string>
#include <vector>

namespace praxora {

class CTolvView;

// Menu command ids; the platform's standard values where one exists.
namespace command_ids {
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kAppExit = 57665;
inline constexpr int kAppAboutBox = 32773;
inline constexpr int kFileSaveAsRecord = 32774;
inline constexpr int kToolsSaveDefaults = 32775;
inline constexpr int kToolsApplyDefaults = 32776;
inline constexpr int kToolsFillTestData = 32777;
inline constexpr int kAppHelp = 32778;
}  // namespace command_ids

// The menu a command's item sits in.
enum class MenuName { None, File, Tools, Help };

// One command of the view: what names it (a page's command link, a menu item, a key)
// and what it runs. Adding a command means adding its row, and its link to the page.
struct CommandRow {
    // The word of the page's command link.
    const char* word;
    // The menu command id; 0 for the page's own words, which have no menu item.
    int menuId;
    MenuName menu;
    // A separator goes above the item.
    bool startsGroup;
    // The item's text, "&" before its mnemonic letter; empty without a menu item.
    const char* label;
    // Shown behind the label and bound to the key ("Ctrl+N", "Shift+Ctrl+S", "F1"); empty
    // when none.
    const char* accelerator;
    void (*run)(CTolvView& view);
};

// A user's command is its row.
using Command = CommandRow;

// Every command, each menu's items in their menu order.
const std::vector<CommandRow>& CommandTable();

// The text of a command's menu item, its accelerator behind a tab.
std::string MenuText(const CommandRow& row);

// The command a word names, matched whole after lowering A to Z only; null for none.
const CommandRow* CommandForWord(const std::string& word);

// The command a menu item or accelerator names; null for none.
const CommandRow* CommandForMenuId(int menuId);

}  // namespace praxora
