// The installer's side of copying: its answers to the copy engine's events, the message check
// between items, the insert-disk prompt (template 16) and the file copy error dialog
// (template 19).
#pragma once

#include <string>

#include "platform/windows.h"

namespace installer {

inline constexpr int64_t kLowDiskSpaceBytes = 50000;  // below this a write error says so

int installer_copy_event(int event, int arg, char* text, void* context);
// Serves the waiting messages (F3 becomes the exit request); false once the quit message came.
bool check_messages();
// An item whose file name starts with "*" is left out.
bool is_left_out(const char* line);

// The prompt for disk `disk`; `directory` (a buffer of kPathBufferSize) holds where the file
// was looked for and gets what the user enters. 2 retry there, 1 give up the file, 0 stop.
int run_disk_prompt(char disk, char* directory);
// The error dialog: 2 retry, 1 ignore, 0 stop.
int run_copy_error_dialog(int code, const char* path);
// The error dialog's message: the DOS error text, a line end, the low-space note, the path.
std::string copy_error_message(int code, const char* path);

win::BOOL WSDISKDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
win::BOOL WSERRORDLG(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace installer
