// The Preferences dialog "ConfigureDialogBox": the image viewer and the four directories in which
// the file choosers start, read from the settings file when the dialog starts and written to it
// only by Save.
#pragma once

#include "frontend/front_state.h"

namespace frontend {

// [SECTION] Controls of the template
enum PreferencesItem : int {
    kPrefCancel = 2,
    kPrefViewerButton = 256,
    kPrefViewer = 257,            // shows the viewer
    kPrefDirectoriesFrame = 258,  // carries the caption frame "Default Directories"
    kPrefSourceField = 259,       // 259..262: one field per FileKind
    kPrefColorField = 262,
    kPrefSave = 263,
};
inline constexpr const char* kPreferencesTemplate = "ConfigureDialogBox";
inline constexpr const char* kDirectoriesCaption = "Default Directories";

// The message captions of Save's directory checks, by FileKind.
inline constexpr std::array<const char*, kFileKindCount> kInvalidDirectoryCaptions{
    "INVALID SOURCE DIRECTORY", "INVALID DESTINATION DIRECTORY", "INVALID BACKGROUND DIRECTORY",
    "INVALID COLORFILE DIRECTORY"};

// Checks that each of the four directories can be made current (source, destination,
// background, colour) and writes the settings file. 1 on success; 0 after a message box owned
// by `dialog` naming the first directory that failed (or the file that could not be written).
int validate_and_save(win::HWND dialog);

win::BOOL CONFIGUREDLGPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam);

}  // namespace frontend
