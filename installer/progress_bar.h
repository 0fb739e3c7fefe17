// The progress bar control, window class "PRO": a framed bar that fills from left to right with
// the percentage in its middle, drawn in inverse colours over the filled part.
#pragma once

#include <array>

#include "platform/windows.h"

namespace installer {

// [SECTION] Class and messages (all return 0)
inline constexpr const char* kProgressBarClass = "PRO";
inline constexpr win::UINT kBarSetRange = win::WM_USER;         // range = wParam
inline constexpr win::UINT kBarSetPosition = win::WM_USER + 2;  // position = wParam
inline constexpr win::UINT kBarAdvance = win::WM_USER + 4;      // position += wParam (16-bit)
inline constexpr int kBarRangeWord = 0, kBarPositionWord = 2, kBarWindowBytes = 4;
inline constexpr win::WORD kBarStartRange = 100;

// Registers the class once (background: the installer's button-face brush).
bool register_progress_bar_class(win::HINSTANCE instance, win::HBRUSH background);
// Fill and empty colours of every bar: black and white on a monochrome display, else the
// button shadow and face colours.
void set_progress_bar_colors(bool monochrome);

win::LRESULT PROBARPROC(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// [SECTION] The arithmetic of painting, apart from the drawing
struct BarLayout {
    int split;                  // x of the first empty column
    std::array<char, 5> label;  // "%3d%%": four characters
};
// `inner_right`: the right edge of the bar inside its frame. Range 0 counts as 1; a position
// beyond the range is shown as the full range.
BarLayout lay_out_progress_bar(win::WORD range, win::WORD position, int inner_right);

}  // namespace installer
