/*
 * Paints the About dialog by hand: the style icon at the icon item's place, the paragraphs
 * word-wrapped inside the text item's rectangle, and a sunken border around that rectangle. The
 * dialog procedure centres the dialog on init, paints on WM_PAINT, colours the dialog and static
 * controls with the face brush, and ends on OK or on the system Close command.
 */
#include "frontend/about_dialog.h"

#include <algorithm>
#include <string>

#include "dialogs/dialog_frames.h"
#include "frontend/external_commands.h"

namespace frontend {

using namespace win;

namespace {

int text_width(HDC hdc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint(hdc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Writes `paragraph` from `*y` down, broken at blanks into lines no wider than the area; lines
// below the area's bottom are left out.
void write_wrapped(HDC hdc, std::string_view paragraph, const RECT& area, int line_height, int* y) {
    std::string line;
    auto write_line = [&] {
        // A line that would cross the bottom is skipped but still advances y, so every later line
        // is skipped too.
        if (*y + line_height <= area.bottom)
            TextOut(hdc, area.left, *y, line.c_str(), int(line.size()));
        *y += line_height;
    };
    for (size_t pos = 0; pos < paragraph.size();) {
        // find gives npos when no blank follows; min caps it, so the last word is taken whole.
        size_t end = std::min(paragraph.find(' ', pos), paragraph.size());
        const std::string word(paragraph.substr(pos, end - pos));
        std::string longer = line;
        if (!line.empty()) longer += ' ';
        longer += word;
        // A line is broken only when it already holds a word, so a word wider than the area still
        // gets its own line and overflows on the right.
        if (!line.empty() && text_width(hdc, longer) > area.right - area.left) {
            write_line();
            line = word;
        } else {
            line = longer;
        }
        // Skips the blank; after the last word pos passes the size and the loop ends.
        pos = end + 1;
    }
    if (!line.empty()) write_line();
}

void write_about_text(HWND dialog, HDC hdc) {
    RECT area = dialogs::item_rect_in_client(dialog, kAboutText);
    area = {area.left + kAboutTextMargin, area.top + kAboutTextMargin,
            area.right - kAboutTextMargin, area.bottom - kAboutTextMargin};
    auto font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    // The dialog's own font is used when it has one and is swapped back out afterwards, leaving
    // the device context as it was found.
    HGDIOBJ old_font = font ? SelectObject(hdc, font) : nullptr;
    const COLORREF old_background = SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    int y = area.top;
    for (std::string_view paragraph : kAboutParagraphs) {
        write_wrapped(hdc, paragraph, area, tm.tmHeight, &y);
        // Half a line separates paragraphs: with a 13-pixel line height, y moves 6 more pixels.
        y += tm.tmHeight / 2;
    }
    SetBkColor(hdc, old_background);
    if (old_font) SelectObject(hdc, old_font);
}

void paint(HWND dialog) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(dialog, &ps);
    // Validating the child controls keeps them from being repainted over what this function draws.
    ValidateRect(GetDlgItem(dialog, kAboutIcon), nullptr);
    const RECT icon = dialogs::item_rect_in_client(dialog, kAboutIcon);
    if (hdc) DrawIcon(hdc, icon.left, icon.top, front().current_icon);
    ValidateRect(GetDlgItem(dialog, kAboutText), nullptr);
    if (hdc) write_about_text(dialog, hdc);
    dialogs::draw_sunken_border_around(dialog, kAboutText);
    EndPaint(dialog, &ps);
}

}  // namespace

BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: dialogs::centre_dialog(dialog); return TRUE;
    case WM_PAINT: paint(dialog); return FALSE;
    case WM_CTLCOLOR: {
        const auto* info = reinterpret_cast<const CTLCOLOR*>(lParam);
        // A null info is treated as a message box, which gets the default colours.
        const UINT type = info ? info->type : CTLCOLOR_MSGBOX;
        if (type != CTLCOLOR_DLG && type != CTLCOLOR_STATIC) return FALSE;
        return dialogs::face_colours(reinterpret_cast<HDC>(wParam), front().face_brush);
    }
    case WM_COMMAND:
        // OK and Enter close the dialog; Escape (command 2) does not.
        if (LOWORD(wParam) != IDOK) return FALSE;
        EndDialog(dialog, IDOK);
        return TRUE;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system, so they are masked off
        // before the comparison.
        if ((wParam & 0xFFF0) != SC_CLOSE) return FALSE;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default: return FALSE;
    }
}

void run_about_dialog() {
    DialogBox(front().instance, kAboutTemplate, front().main_window, ABOUTDLGPROC);
}

}  // namespace frontend
