// The dialog template "CreateColorDlgBox" in dialog units. Template order is the tab order; the
// colour buttons stand column by column, top to bottom: the dark colours on the left with White
// last, their light counterparts on the right with Black last.
#include "coloreditor/create_color_dialog.h"

namespace coloreditor {

using namespace win;

namespace {

// A modal popup with a caption and a system menu; the menu's Close command ends the dialog as a
// cancel that does not read the background.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// Owner-drawn: the dialog procedure paints each of these on WM_DRAWITEM with the brush of its
// swatch.
constexpr DWORD kColorButton = BS_OWNERDRAW | WS_TABSTOP;
// kLeft and kRight are the x of the two button columns and kSide is each square button's size.
// row(n) puts row 1 at y 20 and each next row 16 lower, so row(8) is 20 + 16 * 7 = 132, with a
// 2-unit gap under each 14-unit button.
constexpr int kLeft = 13, kRight = 29, kSide = 14;
constexpr int row(int n) { return 20 + 16 * (n - 1); }

// Cancel comes first so it takes the focus at start. A button's ID, not its place, picks its
// colour (ID - 256 in kButtonNames), so 271 (White) closes the left column and 263 (Black) the
// right. Save comes last in the tab order although it sits at the top.
constexpr DialogItemTemplate kItems[] = {
    {"button", "Cancel", kCancelItem, 128, 24, 42, 16, kButton},
    {"static", "", kForegroundFrame, 6, 6, 101, 150, SS_LEFT},
    {"button", "", 256, kLeft, row(1), kSide, kSide, kColorButton},
    {"button", "", 257, kLeft, row(2), kSide, kSide, kColorButton},
    {"button", "", 258, kLeft, row(3), kSide, kSide, kColorButton},
    {"button", "", 259, kLeft, row(4), kSide, kSide, kColorButton},
    {"button", "", 260, kLeft, row(5), kSide, kSide, kColorButton},
    {"button", "", 261, kLeft, row(6), kSide, kSide, kColorButton},
    {"button", "", 262, kLeft, row(7), kSide, kSide, kColorButton},
    {"button", "", 271, kLeft, row(8), kSide, kSide, kColorButton},
    {"button", "", 264, kRight, row(1), kSide, kSide, kColorButton},
    {"button", "", 265, kRight, row(2), kSide, kSide, kColorButton},
    {"button", "", 266, kRight, row(3), kSide, kSide, kColorButton},
    {"button", "", 267, kRight, row(4), kSide, kSide, kColorButton},
    {"button", "", 268, kRight, row(5), kSide, kSide, kColorButton},
    {"button", "", 269, kRight, row(6), kSide, kSide, kColorButton},
    {"button", "", 270, kRight, row(7), kSide, kSide, kColorButton},
    {"button", "", 263, kRight, row(8), kSide, kSide, kColorButton},
    {"listbox", "", kForegroundList, 52, 21, 47, 112, LBS_NOTIFY | WS_VSCROLL},
    {"button", "Clear", kClearItem, 51, 132, 49, 14, kButton},
    {"static", "", kBackgroundFrame, 116, 59, 66, 97, SS_LEFT},
    {"combobox", "", kBackgroundCombo, 123, 71, 53, 77, CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP},
    {"button", "&Save", kSaveItem, 128, 6, 42, 16, kButton},
};
// The position 75, 28 holds only until start, which centres the dialog over its owner and keeps
// the 190 by 164 size. The 8-point font sets the dialog units.
constexpr DialogTemplate kDialog{kDialogStyle,    75, 28,    190, 164, "Create Color File",
                                 "MS Sans Serif", 8,  kItems};

}  // namespace

// run_create_color_dialog calls this before each DialogBoxParam.
void register_create_color_template() { RegisterDialogResource(kCreateColorTemplate, &kDialog); }

}  // namespace coloreditor
