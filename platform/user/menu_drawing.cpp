// How menus look and where their items lie: the bar at the top of a window's surface and the
// pop-ups in their own windows.
#include <algorithm>

#include "gdi/gdi.h"
#include "user/menu_drawing.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win::user {

namespace {

// All sizes are in pixels of the menu surface.
constexpr int kBarItemPad = 8;  // each side of a bar item's text
constexpr int kPopupItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr int kCheckColumn = 20;  // left of the item texts, where the check mark goes
constexpr int kKeyGap = 20;       // between an item's text and its key text
constexpr int kPopupRightPad = 12;
constexpr int kPopupBorder = 1;

// This is a stock font, selected and deselected but never deleted.
HFONT menu_font() { return GetStockObject(DEFAULT_GUI_FONT); }

// "E&xit\tAlt+F4" -> label "E&xit", keys "Alt+F4".
void split_text(const std::string& text, std::string* label, std::string* keys) {
    // The text is split at the first tab; without one, npos keeps the whole text as the label and
    // leaves the keys empty.
    size_t tab = text.find('\t');
    *label = text.substr(0, tab);
    *keys = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Width of a label as DrawText shows it: a single '&' takes no room.
int label_width(HDC dc, const std::string& label) {
    // "E&xit" is measured as "Exit" and "A&&B" as "A&B"; a trailing '&' is kept and measured.
    std::string shown;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) ++i;
        shown += label[i];
    }
    SIZE size;
    GetTextExtentPoint(dc, shown.c_str(), int(shown.size()), &size);
    return size.cx;
}

// Runs `draw` on a measuring DC with the menu font selected.
template <typename F>
void with_measuring_dc(F measure) {
    // A screen DC is used, and the previous font goes back before the DC is released.
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, menu_font());
    measure(dc);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
}

void fill(HDC dc, RECT r, int sys_color) { FillRect(dc, &r, GetSysColorBrush(sys_color)); }

void draw_label(HDC dc, const std::string& text, RECT r, UINT format, COLORREF color) {
    SetTextColor(dc, color);
    DrawText(dc, text.c_str(), int(text.size()), &r, format | DT_SINGLELINE | DT_VCENTER);
}

void draw_check_mark(HDC dc, int x, int center_y, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ previous = SelectObject(dc, pen);
    // Two passes one pixel apart make the stroke two pixels thick: down 3 to the right, then up 6
    // over the next 6 pixels.
    for (int thick = 0; thick < 2; ++thick) {
        MoveTo(dc, x, center_y + thick);
        LineTo(dc, x + 3, center_y + 3 + thick);
        LineTo(dc, x + 9, center_y - 3 + thick);
    }
    SelectObject(dc, previous);
    // The pen is deleted only after it has been deselected.
    DeleteObject(pen);
}

}  // namespace

std::vector<RECT> bar_item_rects(HMENU bar) {
    std::vector<RECT> rects;
    Menu* menu = find_menu(bar);
    if (!menu) return rects;
    with_measuring_dc([&](HDC dc) {
        // Items are laid out left to right from 0, each its text width plus 8 on both sides; for
        // example, 30 px of text gives 0..46, and the next item starts at 46.
        int x = 0;
        for (const MenuItem& item : menu->items) {
            int width = label_width(dc, item.text) + 2 * kBarItemPad;
            // The bottom row is left free for the frame line drawn under the bar.
            rects.push_back(RECT{x, 0, x + width, kMenuBarHeight - 1});
            x += width;
        }
    });
    return rects;
}

void draw_menu_bar_items(HWND top, HMENU bar, int selected) {
    HWND__* w = find(top);
    Menu* menu = find_menu(bar);
    // Nothing is drawn for a hidden or minimized window, or one without a surface.
    if (!w || !menu || !w->surface || !(w->style & WS_VISIBLE) || w->minimized) return;
    RECT area{0, 0, w->surface->logical_bounds().right, kMenuBarHeight};
    HDC dc = open_surface_dc(top, POINT{0, 0}, area);
    fill(dc, area, COLOR_MENU);
    fill(dc, RECT{0, kMenuBarHeight - 1, area.right, kMenuBarHeight}, COLOR_WINDOWFRAME);
    HGDIOBJ previous = SelectObject(dc, menu_font());
    SetBkMode(dc, TRANSPARENT);
    // The rects are measured again on every draw, and their indices match menu->items.
    std::vector<RECT> rects = bar_item_rects(bar);
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& item = menu->items[i];
        bool lit = int(i) == selected;
        if (lit) fill(dc, rects[i], COLOR_HIGHLIGHT);
        // A grayed item stays gray even when it is selected.
        COLORREF color = GetSysColor(item.flags & MF_GRAYED ? COLOR_GRAYTEXT
                                     : lit                  ? COLOR_HIGHLIGHTTEXT
                                                            : COLOR_MENUTEXT);
        draw_label(dc, item.text, rects[i], DT_CENTER, color);
    }
    SelectObject(dc, previous);
    close_surface_dc(dc);
}

std::vector<RECT> popup_item_rects(HMENU popup, SIZE* size) {
    std::vector<RECT> rects;
    Menu* menu = find_menu(popup);
    int label_max = 0, keys_max = 0;
    if (menu) {
        with_measuring_dc([&](HDC dc) {
            for (const MenuItem& item : menu->items) {
                std::string label, keys;
                split_text(item.text, &label, &keys);
                label_max = std::max(label_max, label_width(dc, label));
                if (!keys.empty()) keys_max = std::max(keys_max, label_width(dc, keys));
            }
        });
    }
    // For example, a widest label of 60 and widest keys of 40 give 2+20+60+20+40+12 = 154; with no
    // key texts it is 94. No menu gives 34 wide and 4 high with no rects.
    int width = 2 * kPopupBorder + kCheckColumn + label_max + (keys_max ? kKeyGap + keys_max : 0) +
                kPopupRightPad;
    // Items stack from just inside the border; the total height is the last item's bottom plus the
    // border and one pixel.
    int y = kPopupBorder + 1;
    for (const MenuItem& item : menu ? menu->items : std::vector<MenuItem>{}) {
        int height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kPopupItemHeight;
        rects.push_back(RECT{kPopupBorder, y, width - kPopupBorder, y + height});
        y += height;
    }
    if (size) *size = SIZE{width, y + kPopupBorder + 1};
    return rects;
}

void draw_popup(HDC dc, HMENU popup, int selected) {
    Menu* menu = find_menu(popup);
    if (!menu) return;
    SIZE size;
    std::vector<RECT> rects = popup_item_rects(popup, &size);
    RECT all{0, 0, size.cx, size.cy};
    // The popup is painted at the DC origin; the caller keeps the DC, and only the font is
    // restored here.
    fill(dc, all, COLOR_MENU);
    FrameRect(dc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
    HGDIOBJ previous = SelectObject(dc, menu_font());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& item = menu->items[i];
        RECT r = rects[i];
        // A separator is a one-pixel line across its middle, with no text and no highlight.
        if (item.flags & MF_SEPARATOR) {
            int mid = (r.top + r.bottom) / 2;
            fill(dc, RECT{r.left, mid, r.right, mid + 1}, COLOR_WINDOWFRAME);
            continue;
        }
        bool lit = int(i) == selected;
        if (lit) fill(dc, r, COLOR_HIGHLIGHT);
        COLORREF color = GetSysColor(item.flags & MF_GRAYED ? COLOR_GRAYTEXT
                                     : lit                  ? COLOR_HIGHLIGHTTEXT
                                                            : COLOR_MENUTEXT);
        if (item.flags & MF_CHECKED)
            draw_check_mark(dc, r.left + 5, (r.top + r.bottom) / 2 - 1, color);
        std::string label, keys;
        split_text(item.text, &label, &keys);
        draw_label(dc, label, RECT{r.left + kCheckColumn, r.top, r.right, r.bottom}, DT_LEFT,
                   color);
        // Key texts are right-aligned inside the right padding, and DT_NOPREFIX shows their '&' as
        // it is, while the label's '&' marks a prefix.
        if (!keys.empty())
            draw_label(dc, keys, RECT{r.left, r.top, r.right - kPopupRightPad, r.bottom},
                       DT_RIGHT | DT_NOPREFIX, color);
    }
    SelectObject(dc, previous);
}

}  // namespace win::user
