// The Create Color File dialog "CreateColorDlgBox": colour buttons add named colours to an
// ordered Foreground list, the Background combo box picks one colour, and Save writes a colour
// file whose gradient runs through the list from the top of the picture to the bottom. The
// dialog changes nothing outside itself: its caller gets what happened in the result and takes
// it over (a save switches the main window to Custom Color RDS with the new file; Cancel keeps
// the background as the colour that Random Color RDS favours).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/windows.h"

namespace coloreditor {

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
inline constexpr const char* kEmptyListMessage = "Add at least one foreground color before saving.";

constexpr bool is_color_button(int id) { return id >= kFirstColorButton && id <= kLastColorButton; }

// [SECTION] Running the dialog
struct CreateColorRequest {
    win::HINSTANCE instance = nullptr;
    win::HWND owner = nullptr;            // the dialog is centred over it
    win::HBRUSH face_brush = nullptr;     // the button-face brush of the owner's dialogs
    win::HFONT label_font = nullptr;      // the caption frames' font
    std::string color_directory;          // where the save chooser starts
    int16_t random_background_color = 0;  // the colour Random Color RDS favours now
};

struct CreateColorResult {
    // Save wrote a colour file: its full path, its name with extension, and the chooser's folder.
    bool saved = false;
    std::string path, title, directory;
    // The colour Random Color RDS favours after the dialog: a save or Cancel takes the colour
    // the Background box names, even when the save then fails.
    int16_t random_background_color = 0;
    // Cancel also sets the flag that Random Color RDS uses the colour: 1 when the background
    // could be read, else 0. The system Close command leaves it as it was.
    bool cancelled = false;
    int16_t random_background_flag = 0;
};

// Runs the dialog modally over `request.owner`.
CreateColorResult run_create_color_dialog(const CreateColorRequest& request);

// [SECTION] Procedures
win::BOOL CREATECOLORDLGPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam);
// The Background combo box's procedure: button-face colours for its edit field and list,
// everything else to the combo box's own procedure.
win::LRESULT SUBCLASSCB(win::HWND combo, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

// Registers "CreateColorDlgBox" (safe to call more than once).
void register_create_color_template();

}  // namespace coloreditor
