// The installer's state for the program's lifetime, its texts and its message boxes.
#pragma once

#include <cstddef>
#include <span>

#include "platform/windows.h"

namespace installer {

// [SECTION] Limits and fixed numbers
inline constexpr size_t kSharedTextSize = 128;    // texts loaded from the string table
inline constexpr size_t kProgressLineSize = 200;  // one formatted progress text line
inline constexpr int kExitRequest = 7;            // WM_COMMAND to the main window
inline constexpr int kProgressLine1 = 4001, kProgressLine2 = 4002, kProgressLine3 = 4003;
inline constexpr int kProgressBarId = 401;
inline constexpr const char* kInstallerTitle = "TERVIX INSTALLATION";

// [SECTION] Texts of the string table
enum TextId : win::UINT {
    kTextCopying = 317,
    kTextDisksSection = 329,
    kTextCopySections = 332,
    kTextCopyingFiles = 333,
    kTextGroupsSection = 354,
    kTextPressF3 = 355,
    kTextLowDiskSpace = 359,
    kTextNoScript = 372,
    kTextNoMemory = 393,
    kTextExitConfirm = 432,
    kTextErrorCaption = 433,
    kTextSpaceKey = 434,
    kTextNoSpace = 435,
    kTextScriptName = 436,
    kTextDefaultDirKey = 437,
    kTextComplete = 438,
    kTextFilesCopied = 439,
    kTextReadyForGroup = 440,
    kTextClickContinue = 441,
    // The destination's own checks, before the space check.
    kTextNotFullPath = 442,
    kTextUnderFile = 443,
    kTextCannotWrite = 444,
    kTextStopAtDisk = 445,  // Cancel at the insert-disk prompt
    kTextDosError = 20000,
    kTextNetworkError = 20032,
};

// [SECTION] State
struct InstallerState {
    win::HINSTANCE instance = nullptr;
    win::HWND main_window = nullptr;
    win::HBITMAP banner = nullptr;
    win::HBRUSH face_brush = nullptr;  // every dialog's background
    win::HBRUSH blue_brush = nullptr;  // the main window's background
    bool monochrome = false;
    win::HWND progress_dialog = nullptr;  // set while the progress dialog is open
    bool busy = false;                    // a phase is running
    int phase = 0;                        // 0 copy phase, 1 group phase
    bool confirming_exit = false;         // the exit question is open
    char text[kSharedTextSize] = {};
};
InstallerState& installer_state();

// Registers the string table, the dialog templates, icon 1 and the banner "InstallBmp".
void register_installer_resources();

// The text numbered `id`, in `buffer` or (none given) in the shared text buffer.
const char* load_text(win::UINT id, std::span<char> buffer = {});
// Yes/No box with the text `id` (No the default); true for Yes.
bool confirm(win::UINT id);
void show_error(win::UINT id);  // the same with an OK button
void post_exit_request();
// Asks for confirmation; on Yes closes the progress dialog and the main window. Requests
// that come while the question is open (F3 typed ahead) are answered by it.
void on_exit_request();
// Ends the installation as a confirmed exit does: the progress dialog and the main window close,
// and the copying stops after the file under way; what was copied stays.
void end_installation();
// SIGTERM (the session ending) ends the installation at once, without the question: the
// signal is noted, and the main window's timer, which runs in every dialog's loop, acts on it.
void watch_for_terminate(win::HWND main_window);
// Called for the main window's timer; true when it was the terminate watch's.
bool on_terminate_timer(win::WPARAM timer);

}  // namespace installer
