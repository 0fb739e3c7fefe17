// Help requests, the Program Manager service and the one-running-copy guard.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

// [SECTION] Help: contents and search open the HTML help beside the program with xdg-open;
// quit has nothing to close. Returns FALSE (after nothing else) when the help folder or
// xdg-open is missing; the caller shows a message.
inline constexpr UINT HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_INDEX = 3, HELP_CONTENTS = 3,
                      HELP_PARTIALKEY = 0x105;
BOOL WinHelp(HWND hwnd, const char* help_file, UINT command, uintptr_t data);

// [SECTION] Program Manager service: a window that answers WM_DDE_INITIATE for application
// "PROGMAN" / topic "PROGMAN" and turns [creategroup(...)], [additem(...)], [showgroup(...)],
// [deletegroup(...)], [exitprogman(1)] into desktop menu entries under $XDG_DATA_HOME and
// $XDG_CONFIG_HOME/menus/applications-merged/.
// The window lives in the calling process (the conversation's messages never leave it): it is
// hidden and disabled, acknowledges each execute (0x8000 when every command worked, with the
// command block in the high word), and after [exitprogman(1)] posts WM_DDE_TERMINATE to its
// partners and closes. WinExec("PROGMAN") starts it; TRUE when it runs.
BOOL StartProgramManagerService();
void StopProgramManagerService();

// [SECTION] Files dropped from other programs. A top-level window that accepts them gets
// WM_DROPFILES with an HDROP in wParam: DragQueryFile with index 0xFFFFFFFF gives the number of
// files, with an index copies that file's path (up to size - 1 bytes and a zero; nullptr: only
// its length), and DragFinish releases the handle. Windows that do not accept drops get none.
void DragAcceptFiles(HWND hwnd, BOOL accept);
UINT DragQueryFile(HDROP drop, UINT index, char* file, UINT size);
void DragFinish(HDROP drop);

// [SECTION] One running copy per user and display.
// Returns TRUE when this is the first copy (it then owns the lock and listens for a second copy
// asking it to come forward: the hook is then called on the first copy's message loop).
BOOL ClaimSingleInstance(const char* program_name);
// In a second copy: hands `files` (full paths) to the first copy and asks it to restore or
// raise its main window. FALSE when it does not answer within `answer_wait_ms` (a busy first
// copy serves requests only between messages). A path holding a line break is not handed over.
inline constexpr int kComeForwardAnswerWaitMs = 2000;
BOOL AskFirstInstanceToComeForward(const char* program_name,
                                   int answer_wait_ms = kComeForwardAnswerWaitMs,
                                   const std::vector<std::string>& files = {});
// Call after InitPlatform: a hidden window of the layer serves the requests on the message loop.
void SetComeForwardHandler(void (*handler)());
// Called on the first copy's message loop for each file a second copy handed over, in order,
// before the come-forward handler.
void SetHandOverHandler(void (*handler)(const std::string& path));
// Gives up the lock and the socket (at the end of the program, and in tests).
void ReleaseSingleInstance();

}  // namespace win
