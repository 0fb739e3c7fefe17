// The fifteen child controls of the main window: class, text, ID and place of each, and their
// creation with the label font.
#pragma once

#include "frontend/front_state.h"

namespace frontend {

struct ControlEntry {
    const char* class_name;
    const char* text;
    int id;
    int x, y, width, height;
    win::DWORD style;  // besides WS_CHILD | WS_VISIBLE
};
extern const std::array<ControlEntry, kControlCount> kControlTable;

// Creates the controls in table order, checks the Black & White button, installs the shared
// keyboard procedure on each and gives them the label font (creating both fonts).
void create_controls(win::HWND parent);
// Deletes the two fonts.
void delete_fonts();

}  // namespace frontend
