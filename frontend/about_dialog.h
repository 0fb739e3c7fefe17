// The About dialog "AboutDialogBox": the version beside the current style's icon, and a few
// lines on what tervix makes and how to see a stereogram inside a sunken border.
#pragma once

#include <array>
#include <string_view>

#include "frontend/front_state.h"

namespace frontend {

// [SECTION] Controls of the template
enum AboutItem : int {
    kAboutIcon = 256,  // the dialog draws the current style icon in its place
    kAboutText = 512,  // the framed area with the lines below
};
inline constexpr const char* kAboutTemplate = "AboutDialogBox";
inline constexpr int kAboutTextMargin = 4;  // pixels between the border and the text

// Paragraphs written inside the framed area, each wrapped to its width.
inline constexpr std::array<std::string_view, 2> kAboutParagraphs{
    "TERVIX turns depth images into random-dot stereograms.",
    "To see the hidden shape, look through the picture until the two guide dots become three.",
};

win::BOOL ABOUTDLGPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace frontend
