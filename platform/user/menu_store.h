// Menus as records: a menu bar is a menu of pop-ups; handles are serial numbers.
// Internal to platform/user.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win::user {

struct MenuItem {
    std::string text;  // "&Open...\tF3"; empty for a separator
    UINT id = 0;
    UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    HMENU popup = nullptr;
};

struct Menu {
    std::vector<MenuItem> items;
};

Menu* find_menu(HMENU menu);
// The mnemonic letter of an item text ('&' followed by it), upper case; 0 when none.
int mnemonic_of(const std::string& text);
bool item_is_selectable(const MenuItem& item);  // a text item that is neither greyed nor disabled

}  // namespace win::user
