/*
 * Menu item ids are positions in the command table: row r gets kFirstMenuItemId + r, and
 * CommandIdForMenuItem subtracts it back to read that row's command id. CreateMainMenuBar walks
 * the menus in kMenus order and, for each one, the table rows of that menu in table order.
 */
#include "app/main_menu.h"

#include <wx/menu.h>

#include "host/commands.h"

namespace praxora {

namespace {
// Above wxID_HIGHEST, so no item id collides with a wxWidgets standard id: row 3 becomes
// wxID_HIGHEST + 4.
constexpr int kFirstMenuItemId = wxID_HIGHEST + 1;

// The menus in their order on the bar.
struct MenuTitle {
    MenuName menu;
    const char* title;
};
constexpr MenuTitle kMenus[] = {
    {MenuName::File, "&File"},
    {MenuName::Tools, "&Tools"},
    {MenuName::Help, "&Help"},
};
}  // namespace

// A linear search; when a command id sits on two rows the first row wins, and an id on none gives
// wxID_ANY.
int MenuItemIdFor(int commandId) {
    const auto& table = CommandTable();
    for (size_t row = 0; row < table.size(); ++row) {
        if (table[row].menuId == commandId) {
            return kFirstMenuItemId + static_cast<int>(row);
        }
    }
    return wxID_ANY;
}

int CommandIdForMenuItem(int menuItemId) {
    const auto& table = CommandTable();
    const int row = menuItemId - kFirstMenuItemId;
    if (row < 0 || row >= static_cast<int>(table.size())) {
        return 0;
    }
    return table[static_cast<size_t>(row)].menuId;
}

wxMenuBar* CreateMainMenuBar() {
    auto* bar = new wxMenuBar;
    for (const MenuTitle& title : kMenus) {
        auto* menu = new wxMenu;
        for (const CommandRow& row : CommandTable()) {
            if (row.menu != title.menu) {
                continue;
            }
            // A group's first item gets a separator only when items already precede it in the same
            // menu.
            if (row.startsGroup && menu->GetMenuItemCount() > 0) {
                menu->AppendSeparator();
            }
            // The accelerator behind the tab is bound to the item by the menu itself.
            menu->Append(MenuItemIdFor(row.menuId), wxString::FromUTF8(MenuText(row)));
        }
        // A menu with no rows in the table is still added, empty.
        bar->Append(menu, title.title);
    }
    return bar;
}

}  // namespace praxora
