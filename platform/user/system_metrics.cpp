// System colours (the classic grey 3-D scheme) and system metrics.
#include <array>

#include "gdi/gdi.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {

namespace {
constexpr std::array<COLORREF, 21> kSysColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};
constexpr int kIconSide = 32;
constexpr int kScrollBarSide = 16;
}  // namespace

COLORREF GetSysColor(int index) {
    if (index < 0 || size_t(index) >= kSysColors.size()) return 0;
    return kSysColors[size_t(index)];
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || size_t(index) >= kSysColors.size()) return nullptr;
    HBRUSH& brush = user::state().sys_color_brushes[index];
    if (!brush) brush = CreateSolidBrush(kSysColors[size_t(index)]);
    return brush;
}

int GetSystemMetrics(int index) {
    int width = 0, height = 0;
    if (user::state().backend) user::state().backend->screen_size(&width, &height);
    switch (index) {
    case SM_CXSCREEN: return width;
    case SM_CYSCREEN: return height;
    case SM_CXICON:
    case SM_CYICON: return kIconSide;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return kScrollBarSide;
    case SM_CYMENU: return user::kMenuBarHeight;
    default: return 0;  // borders, frames and caption: decorations are not ours
    }
}

}  // namespace win
