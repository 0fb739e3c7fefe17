// Windows, messages, focus, input state, menus, dialogs and message boxes.
#pragma once

#include <string>

#include "win/types.h"

namespace win {

// [SECTION] Program start and the message loop
// Starts the layer on a backend: "sdl" (a real window per top-level window) or "headless"
// (in memory, for tests). Returns FALSE when the backend cannot start (no display).
// `scale`: device pixels per program pixel; 0 chooses: TERVIX_SCALE (1 to 4) when set, else
// GDK_SCALE (1 to 4) when set, else 2 on a display of 144 dpi or more, else 1 (always 1
// headless).
BOOL InitPlatform(const char* backend_name, int scale = 0);
void ShutdownPlatform();  // destroys remaining windows, closes the backend
HINSTANCE GetProgramInstance();

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);  // FALSE on WM_QUIT
inline constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMessage(const MSG* msg);  // key-down -> WM_CHAR / WM_SYSCHAR
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exit_code);
// Takes every input event the backend has ready, then dispatches queued messages (and pending
// paints) until the queue is empty; never blocks. Tests call it after injecting input.
void PumpPendingMessages();
// For long work on the user-interface thread that looks at no message (a job): call it often
// (it costs little when called more often than the display needs); it lets the display answer
// the window manager's pings and draw exposed windows again. No message is made or handled:
// input waits for the next look at the queue, but an Escape key pressed meanwhile is taken and
// makes it return TRUE.
BOOL ServeDisplayWhileBusy();

// [SECTION] Classes and windows
ATOM RegisterClass(const WNDCLASS* wc);
BOOL GetClassInfo(HINSTANCE instance, const char* class_name, WNDCLASS* wc);
// Top-level windows: x, y, width, height are the outer rectangle on the screen (no decorations
// are ours: border and caption metrics are 0; the menu bar is inside the window, above the
// client area). Children: position in the parent's client area; menu_or_id is the child ID
// cast to HMENU.
HWND CreateWindow(const char* class_name, const char* window_name, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu_or_id, HINSTANCE instance,
                  void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Window procedure replacement (subclassing) and window data.
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);  // returns the previous procedure
DWORD GetWindowStyle(HWND hwnd);
void SetWindowStyle(HWND hwnd, DWORD style);
int GetDlgCtrlID(HWND hwnd);
WORD GetWindowWord(HWND hwnd, int offset);  // offsets into cbWndExtra bytes
WORD SetWindowWord(HWND hwnd, int offset, WORD value);
intptr_t GetWindowUserData(HWND hwnd);
void SetWindowUserData(HWND hwnd, intptr_t value);
inline constexpr int GCW_HICON = -14;
HICON SetClassIcon(HWND hwnd, HICON icon);  // SetClassWord(hwnd, GCW_HICON, icon)
// Name of the window's class ("button", "edit", "static", "listbox", "combobox", ...).
int GetClassName(HWND hwnd, char* buffer, int size);

HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3,
                      GW_OWNER = 4, GW_CHILD = 5;
HWND FindWindow(const char* class_name, const char* window_name);
HWND GetDesktopWindow();

BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);

BOOL ShowWindow(HWND hwnd, int command);  // returns whether it was visible
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled
BOOL IsWindowEnabled(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int width, int height, UINT flags);
BOOL GetWindowRect(HWND hwnd, RECT* rect);                           // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);                           // (0, 0, width, height)
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);  // nullptr = screen
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// [SECTION] Painting
// Drawing outside painting (GetDC) reaches the screen at once; invalid areas are painted from
// the queue (WM_PAINT after the posted messages).
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // nullptr = whole client area
BOOL ValidateRect(HWND hwnd, const RECT* rect);  // the window's own area; children keep theirs
BOOL UpdateWindow(HWND hwnd);                    // sends WM_PAINT now if anything is invalid
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);  // client area, clipped to the window
int ReleaseDC(HWND hwnd, HDC hdc);

// [SECTION] Focus, activation, input state
HWND SetFocus(HWND hwnd);  // returns the window that had the focus
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// High bit (0x8000) set while the key is down.
int16_t GetKeyState(int virtual_key);
BOOL MessageBeep(UINT type);
HCURSOR LoadCursor(HINSTANCE instance, const char* name);  // IDC_ARROW, IDC_WAIT, IDC_IBEAM
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(POINT* point);

// Caret for edit controls.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);

// [SECTION] System colours and metrics
COLORREF GetSysColor(int index);     // the classic grey 3-D scheme
HBRUSH GetSysColorBrush(int index);  // shared, never deleted
int GetSystemMetrics(int index);     // screen = usable display; borders and caption 0

// [SECTION] Menus
// A menu bar belongs to a top-level window; the layer draws it and its pop-ups, and handles
// mouse and keyboard (Alt, F10, mnemonics, arrows, Enter, Escape). Choosing an item sends
// WM_COMMAND (wParam = item ID) to the window.
HMENU LoadMenu(HINSTANCE instance, const char* name);  // from a registered menu resource
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
UINT EnableMenuItem(HMENU menu, UINT id_or_position, UINT flags);  // returns previous state
DWORD CheckMenuItem(HMENU menu, UINT id_or_position, UINT flags);  // returns previous state
UINT GetMenuState(HMENU menu, UINT id_or_position, UINT flags);
BOOL DestroyMenu(HMENU menu);

// [SECTION] Dialogs
// Modal dialog from a registered template: disables the owner, runs a nested loop with the
// dialog manager's keys until EndDialog, re-enables and re-activates the owner.
int DialogBox(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc,
                   LPARAM init_param);
HWND CreateDialog(HINSTANCE instance, const char* template_name, HWND owner, DLGPROC proc);
BOOL EndDialog(HWND dialog, int result);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// The whole text (blanks around it allowed) as a decimal number in 16-bit range (0..65535, or
// -32768..32767 signed); anything else gives 0 and *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A dialog procedure answers WM_CTLCOLOR with a brush, which does not fit its BOOL result:
// `return DialogBrushResult(brush);` hands the brush to the dialog (FALSE for nullptr).
BOOL DialogBrushResult(HBRUSH brush);
// Dialog base units from the dialog font (x in LOWORD, y in HIWORD) and the conversion.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// Procedure instances are plain function pointers here.
inline FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
inline void FreeProcInstance(FARPROC) {}

// [SECTION] Message boxes
// Caption, text (lines split at '\n'), icon (MB_ICONSTOP / MB_ICONEXCLAMATION / ...), buttons
// (MB_OK, MB_YESNO, ...). Modal over the owner; returns IDOK, IDYES, IDNO, ...
// The window that had the focus gets it back afterwards.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// [SECTION] Clipboard (text only, UTF-8): the desktop's clipboard on a display, the layer's own
// in memory headless.
BOOL SetClipboardText(const char* text);
std::string GetClipboardText();  // empty when the clipboard holds no text

// [SECTION] Timers (used for caret blink)
UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, void* unused);
BOOL KillTimer(HWND hwnd, UINT id);

}  // namespace win
