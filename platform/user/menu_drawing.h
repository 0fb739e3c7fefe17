// Menu layout and drawing. Internal to platform/user.
#pragma once

#include <vector>

#include "user/menu_store.h"
#include "win/types.h"

namespace win::user {

std::vector<RECT> bar_item_rects(HMENU bar);                  // in the window's surface
void draw_menu_bar_items(HWND top, HMENU bar, int selected);  // -1: none lit
std::vector<RECT> popup_item_rects(HMENU popup, SIZE* size);  // in the pop-up window
void draw_popup(HDC dc, HMENU popup, int selected);

}  // namespace win::user
