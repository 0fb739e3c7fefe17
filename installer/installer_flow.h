// The installer's spine: start-up, the full-screen main window, the order of dialogs.
#pragma once

#include <cstdint>
#include <string>

#include "installer/installer_state.h"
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
// free on the file system that will hold it; a file system that tells no free space passes.
bool space_check_passes(const char* installation_dir);
// What is wrong with the installation directory as typed ("~/" already stands for the home
// folder): 0 when it is a full path that lies under no file, in an existing folder, and can be
// made and written; else the text that says why not (kTextNotFullPath, kTextUnderFile,
// kTextCannotWrite). The check makes the folder when it is missing and a file in it to try
// them, and removes what it made.
TextId destination_problem(const std::string& installation_dir);
// "~" and "~/..." as the home folder; anything else as it is.
std::string home_expanded(const std::string& directory);

}  // namespace installer
