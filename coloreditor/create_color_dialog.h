// The Create Color File dialog "CreateColorDlgBox": colour buttons add named colours to an
// ordered Foreground list, the Background combo box picks one colour, and Save writes a colour
// file whose gradient runs through the list from the top of the picture to the bottom. A save
// switches the main window to Custom Color RDS with the new file; Cancel keeps the background
// as the colour that Random Color RDS favours.
#pragma once

#include <string_view>

#include "frontend/front_state.h"

namespace coloreditor {

using namespace win;

// [SECTION] Limits
inline constexpr int kMaxForegroundColors = 50;  // entries of the Foreground list

// [SECTION] Controls of the template
enum CreateColorItem : int {
    kCancelItem = 2,
    kFirstColorButton = 256,  // 256..271: the sixteen colour buttons
    kLastColorButton = 271,
    kSaveItem = 512,
    kClearItem = 1024,
    kForegroundList = 1280,
    kBackgroundCombo = 1536,
    kForegroundFrame = 1792,  // empty statics that carry the two caption frames
    kBackgroundFrame = 2048,
};
inline constexpr const char* kCreateColorTemplate = "CreateColorDlgBox";
inline constexpr std::string_view kForegroundCaption = "Foreground";
inline constexpr std::string_view kBackgroundCaption = "Background";
inline constexpr const char* kEmptyListMessage =
    "Add at least one foreground color before saving.";

constexpr bool is_color_button(int id) { return id >= kFirstColorButton && id <= kLastColorButton; }

// [SECTION] Procedures
BOOL CREATECOLORDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The Background combo box's procedure: button-face colours for its edit field and list,
// everything else to the combo box's own procedure.
LRESULT SUBCLASSCB(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);

// Registers "CreateColorDlgBox" (safe to call more than once).
void register_create_color_template();
// Runs the dialog modally over the main window.
void run_create_color_dialog();

}  // namespace coloreditor
