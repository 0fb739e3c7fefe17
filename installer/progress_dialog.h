// The progress dialog (template 400): the copy phase, then the group phase.
#pragma once

#include "platform/windows.h"

namespace installer {

win::BOOL PRODLGPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
// Destroys the progress dialog if it is open and forgets it.
void close_progress_dialog();
// Formats a progress text line (4001..4003) into the dialog; nothing while it is closed.
void set_progress_line(int id, const char* format, ...);
// The progress bar of the open dialog (nothing while it is closed).
void send_to_progress_bar(win::UINT message, win::WPARAM wParam);

// tervix.ini in the installation directory: the viewer and the four default directories.
void write_settings_file();

}  // namespace installer
