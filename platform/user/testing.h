// Driving the layer from tests on the headless backend: synthetic input, pumping, pixels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "win/types.h"

namespace win::testing {

// Starts the layer on the headless backend with a 1024 x 768 screen (once per process). With
// `scale` 2 the windows are drawn at twice their size (a screen of twice the size in pixels);
// input is still given in the program's coordinates, and Screen() has the device pixels.
void StartHeadless(int screen_width = 1024, int screen_height = 768, int scale = 1);

// Input, in client coordinates of `hwnd` (its top-level window receives the events); each call
// pumps the messages it causes before it returns.
void Click(HWND hwnd, int x, int y);
void DoubleClick(HWND hwnd, int x, int y);
void MouseDown(HWND hwnd, int x, int y);
void MouseUp(HWND hwnd, int x, int y);
// The mouse wheel turned by `notches` (> 0 away from the user) with the pointer at x, y.
void Wheel(HWND hwnd, int x, int y, int notches);
void KeyPress(int virtual_key, bool shift = false, bool control = false, bool alt = false);
void TypeText(const std::string& text);  // key presses with their characters
// Modifier keys held; altgr is the right Alt key, which layouts with AltGr report.
struct Modifiers {
    bool shift = false, control = false, alt = false, altgr = false;
};
// A key pressed as a display sends it: the modifier keys go down first and up last, the key
// goes down with `text` (UTF-8, what the keyboard layout gives; may be empty). A key of 0 is
// one the display has no code for: only its text comes between the modifier keys.
void KeyChord(int virtual_key, const std::string& text, Modifiers held);
// A file dragged from another program and dropped on a top-level window.
void DropFile(HWND top_level, const std::string& path);
// Runs `input` (calls of the functions above) without pumping: its events wait together until
// the program next looks at its queue, as keys typed faster than the program works do.
void TypeAhead(const std::function<void()>& input);
void Activate(HWND top_level);
void Deactivate(HWND top_level);  // another program takes the activation
// What the desktop's window manager does to a top-level window: its close button, minimising
// and restoring it.
void CloseByUser(HWND top_level);
void MinimizeByUser(HWND top_level);
void RestoreByUser(HWND top_level);

// Called whenever a modal loop (dialog, message box) runs out of input; the hook scripts what
// the user does next (press keys, click). A modal loop with no hook and no input ends itself as
// Escape would (a dialog that ignores Escape: as its close command would; a Yes/No box: No),
// and so does one whose hook makes no progress three times in a row, so a test never hangs.
// Menus are no modal loop here: an open menu takes the input that the test sends.
void SetIdleHook(std::function<void()> hook);

// The top-level window whose native window `top_level`'s was made a dialog of (kept above it
// and modal for it on the desktop); nullptr for none.
HWND NativeDialogOwner(HWND top_level);

// The pixels of a top-level window as the screen shows them (menu bar + client area).
const gdi::Surface& Screen(HWND top_level);
// Client-area pixel of a window, as COLORREF.
COLORREF PixelAt(HWND hwnd, int x, int y);
bool SaveScreenshot(HWND top_level, const std::string& png_path);

// The last message boxes shown (caption + "\n" + text), oldest first, one after the other
// with "\n" between them ("TERVIX\nImage File Name missing" for one box); cleared by the call.
std::string TakeMessageBoxLog();
// The modal dialogs and message boxes that are open, the innermost last.
std::vector<HWND> OpenModalWindows();
// What the layer holds, for tests that look for leaks: windows and drawing objects that were
// made and not yet destroyed (stock objects not counted).
size_t LiveWindowCount();
size_t LiveDrawingObjectCount();
// Bytes of the heap that the program holds now (under AddressSanitizer: its allocator's count,
// which leaves out the freed blocks it keeps in quarantine).
size_t HeapInUse();
// How many times MessageBeep sounded (on any backend) since the last call; cleared by the call.
int TakeBeepCount();

}  // namespace win::testing
