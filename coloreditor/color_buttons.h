// The sixteen owner-drawn colour buttons: which named colour each adds to the Foreground list,
// its swatch, and how it is drawn (raised when up, sunken when pressed, a focus rectangle when
// it has the focus).
#pragma once

#include <array>
#include <string_view>

#include "coloreditor/create_color_dialog.h"

namespace coloreditor {

inline constexpr int kColorButtonCount = kLastColorButton - kFirstColorButton + 1;

// The name a button adds, by ID - 256 (the low four bits of the ID). The swatch is the 0-255
// value of that name in the named colour table.
inline constexpr std::array<std::string_view, kColorButtonCount> kButtonNames{
    "Red",   "Green",   "Blue",   "Yellow",   "Cyan",   "Magenta",   "Grey",   "Black",
    "LtRed", "LtGreen", "LtBlue", "LtYellow", "LtCyan", "LtMagenta", "LtGrey", "White"};

// The swatch colour of button `id`.
win::COLORREF swatch_color(int id);

// Draws a colour button from the owner-draw request: `face` fills the button, `swatch` its
// middle. Every pen is made and deleted here; the context gets its brush and pen back.
void draw_color_button(const win::DRAWITEMSTRUCT& item, win::HBRUSH face, win::HBRUSH swatch);

}  // namespace coloreditor
