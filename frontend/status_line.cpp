// The status line at the bottom of the main window: one of sixteen fixed texts, and the progress
// bar that the engine's job draws into the same area while it writes a stereogram.
#include <cstdint>

#include "dialogs/drawing.h"
#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

// Indexed by status number; entry 0 is empty, and draw_status_line_on only clears for it.
const std::array<std::string_view, kStatusTextCount> kStatusTexts{
    "",
    "Select source image file. (PNG, JPEG, Targa or 16 color BMP)",
    "Select destination image file. (Same type as Source, or PNG)",
    "Select background file. (PNG, JPEG, Targa or BMP)",
    "Select color definition file.",
    "Create color definition file.",
    "Enter pattern width. (10 - 3000)",
    "Enter pixel density. (1 - 99)",
    "Enter pixel depth factor. (1 - 100)",
    "Enter target dots/inch. (10 - 4000)",
    "TERVIX will generate a Black & White RDS.",
    "TERVIX will generate a Random Color RDS.",
    "TERVIX will generate a Custom Color RDS - Use Color file.",
    "TERVIX will generate a Dual-Image Stereogram - Use Background file.",
    "Use generate to create the stereogram.",
    "Use exit to quit program.",
    "Generation stopped.",
};

namespace {

RECT client_rect() {
    RECT r;
    GetClientRect(front().main_window, &r);
    return r;
}

// The outline and the fill are both the button-face colour. This erases the strip that the texts
// and the progress bar share: 6 px in from each side, from 21 to 3 px above the bottom.
void fill_status_area(HDC hdc, const RECT& c) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    dialogs::outlined_rectangle(hdc, face, face,
                                {c.left + 6, c.bottom - 21, c.right - 6, c.bottom - 3});
}

}  // namespace

void clear_status_area() {
    dialogs::WindowDC dc(front().main_window);
    if (dc.hdc) fill_status_area(dc.hdc, client_rect());
}

void draw_status_line_on(HDC hdc, int index) {
    FrontState& s = front();
    const RECT c = client_rect();
    fill_status_area(hdc, c);
    // An index out of range only clears. status_index changes only when a text is written, so
    // painting redraws the last text shown.
    if (index <= 0 || index >= kStatusTextCount) return;
    dialogs::draw_text_on_face(hdc, s.status_font, c.left + 10, c.bottom - 20,
                               kStatusTexts[size_t(index)]);
    s.status_index = index;
}

void draw_status_line(int index) {
    dialogs::WindowDC dc(front().main_window);
    if (dc.hdc) draw_status_line_on(dc.hdc, index);
}

void show_progress(int line, int lines) {
    if (lines <= 0) return;
    // 32-bit arithmetic: 8191 lines x 452 fits easily.
    const int32_t w = (int32_t(line) + 1) * kProgressWidth / int32_t(lines);
    if (w == 0) return;
    dialogs::WindowDC dc(front().main_window);
    if (!dc.hdc) return;
    const RECT c = client_rect();
    // Drawn over the area without clearing it; the bar's right edge is at w + 7, so later lines
    // extend it over the earlier drawing.
    dialogs::outlined_rectangle(dc.hdc, GetSysColor(COLOR_WINDOWFRAME),
                                GetSysColor(COLOR_BTNSHADOW),
                                {c.left + 6, c.bottom - 21, w + 7, c.bottom - 3});
}

}  // namespace frontend
