// The installer's spine: start-up, the full-screen main window, the order of dialogs.
#pragma once

#include <cstdint>

#include "platform/windows.h"

namespace installer {

// Everything from finding the script to the end; returns the program's exit status.
int InstallerMain(int argc, char** argv);

// Start-up after the platform runs: the script, brushes, classes, the main window, the
// progress bar and the DDE window. False (after its message, if any) when the installer must end.
bool StartInstaller();
// Destination dialog, space check, progress dialog, completion dialog.
void RunDialogSequence();
// Releases what start-up made that the main window's end did not.
void EndInstaller();

win::LRESULT APPWNDPROC(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL WSINSTALLDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL COMPLETIONDLGPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);

// The installation directory must be absolute, with at least "needed.space.minspace" bytes
// free on the file system that will hold it.
bool SpaceCheckPasses(const char* installation_dir);

}  // namespace installer
