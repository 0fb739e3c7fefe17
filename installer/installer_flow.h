// The installer's spine: start-up, the full-screen main window, the order of dialogs.
#pragma once

#include <cstdint>

#include "platform/windows.h"

namespace installer {

// Everything from finding the script to the end; returns the program's exit status.
int installer_main(int argc, char** argv);

// Start-up after the platform runs: the script, brushes, classes, the main window, the
// progress bar and the DDE window. False (after its message, if any) when the installer must end.
bool start_installer();
// Destination dialog, space check, progress dialog, completion dialog.
void run_dialog_sequence();
// Releases what start-up made that the main window's end did not.
void end_installer();

win::LRESULT APPWNDPROC(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL WSINSTALLDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL COMPLETIONDLGPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);

// The installation directory must be absolute, with at least "needed.space.minspace" bytes
// free on the file system that will hold it.
bool space_check_passes(const char* installation_dir);

}  // namespace installer
