// The platform layer's basic types, handles, records and constants. The layer offers the
// window-system operations the programs were written against, under their usual names, in
// namespace win. Message and command numbers that stored files or peers see keep their values.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

// [SECTION] Scalars
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using ATOM = uint16_t;

// BOOL is an int, so any non-zero value counts as true; comparing a result with `== TRUE` misses
// other non-zero results.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Packs red into the low byte, green into the next and blue into the third, leaving the top byte
// zero; each part is masked to eight bits first. RGB(255, 128, 0) gives 0x000080FF, and RGB(256,
// 0, 0) wraps red to 0.
constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
// These three read back the bytes RGB packed: for 0x000080FF they give red 255, green 128 and blue
// 0.
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }
// Take bits 0-15 and bits 16-31 of a wParam or lParam; on a 64-bit build any bits above 31 are
// dropped.
constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// Puts lo in the low word and hi in the next one, the layout that LOWORD and HIWORD take apart.
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(lo) | (WPARAM(hi) << 16); }
// Goes through DWORD, so the result is a zero-extended 32-bit value: MAKELPARAM(0xFFFB, 0) is
// 65531, not a negative number. The mouse macros below restore the sign.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(DWORD(lo) | (DWORD(hi) << 16)); }
// Signed coordinates packed into an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM l) { return int(int16_t(LOWORD(uintptr_t(l)))); }
// Casting the word to int16_t brings negative coordinates back: a y of -5 packed as 0xFFFB in the
// high word reads back as -5. Values outside -32768..32767 do not survive the round trip.
constexpr int GET_Y_LPARAM(LPARAM l) { return int(int16_t(HIWORD(uintptr_t(l)))); }

// [SECTION] Handles: opaque; the layer owns what they point to.
struct HWND__;
using HWND = HWND__*;
// Each handle kind points to its own incomplete struct, so passing an HDC where an HWND is
// expected fails to compile. The drawing-object names below all alias HGDIOBJ and get no such
// check among themselves.
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using HBITMAP = HGDIOBJ;
struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HDROP__;
using HDROP = HDROP__*;

// [SECTION] Records
struct POINT {
    // Every member starts at zero, so a default-built POINT, SIZE or RECT is the origin, an empty
    // size or an empty rectangle.
    int x = 0, y = 0;
};
struct SIZE {
    int cx = 0, cy = 0;
};
// right and bottom lie one past the last pixel. CreateWindow builds {x, y, x + width, y + height},
// so the width is right - left, and a rectangle with left == right has no width.
struct RECT {
    int left = 0, top = 0, right = 0, bottom = 0;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = void*;

// The message record that QueuedMessage wraps and process_message takes; its first four fields are
// the arguments of a window procedure call.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// What a class is registered with. ClassRecord holds it by value, and new_record gives each new
// window lpfnWndProc as its procedure.
struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    // new_record gives each window a zero-filled store of this many bytes.
    int cbWndExtra = 0;  // bytes for SetWindowWord/GetWindowWord
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    // The + 1 keeps COLOR_SCROLLBAR, which is 0, from reading as a null brush; for example,
    // (HBRUSH)(COLOR_WINDOW + 1) stands for colour 5.
    HBRUSH hbrBackground = nullptr;  // a brush, or (HBRUSH)(COLOR_xxx + 1)
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

// Its address goes with WM_CREATE. CreateWindow fills it as a local, so a handler must copy what
// it needs before returning. x, y, cx and cy are the position and the clamped size, after
// CW_USEDEFAULT has been replaced.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;  // for a child: its ID
    HWND hwndParent = nullptr;
    // CreateWindow assigns each member by name, so this order matters only to aggregate
    // initialisation.
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
};

inline constexpr int LF_FACESIZE = 32;
struct LOGFONT {
    int lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
    BYTE lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
         lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
    // A zero-terminated name in LF_FACESIZE bytes, so at most 31 characters fit.
    char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRIC {
    int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0,
        tmAveCharWidth = 0, tmMaxCharWidth = 0;
};

// Sent with WM_CTLCOLOR (lParam points to it); the parent returns a brush or 0.
struct CTLCOLOR {
    HWND hwnd = nullptr;  // the control
    UINT type = 0;        // CTLCOLOR_xxx
};

// Sent with WM_DRAWITEM for owner-drawn buttons (lParam points to it).
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;  // ODT_BUTTON
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;  // ODA_xxx
    UINT itemState = 0;   // ODS_xxx
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    DWORD itemData = 0;
};

// [SECTION] Messages (numbers are ours except where peers or stored files see them)
inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                      WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007,
                      WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B,
                      WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
                      WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
                      WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_CTLCOLOR = 0x0019,
                      WM_SETCURSOR = 0x0020, WM_DRAWITEM = 0x002B, WM_SETFONT = 0x0030,
                      WM_GETFONT = 0x0031, WM_NCDESTROY = 0x0082, WM_GETDLGCODE = 0x0087,
                      WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
                      WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
                      WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
                      WM_TIMER = 0x0113, WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117,
                      WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
                      WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                      WM_MOUSEWHEEL = 0x020A, WM_DROPFILES = 0x0233, WM_CUT = 0x0300,
                      WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CANCELMODE = 0x001F,
                      WM_NEXTDLGCTL = 0x0028, WM_DDE_FIRST = 992, WM_DDE_INITIATE = 992,
                      WM_DDE_TERMINATE = 993, WM_DDE_ADVISE = 994, WM_DDE_UNADVISE = 995,
                      WM_DDE_ACK = 996, WM_DDE_DATA = 997, WM_DDE_REQUEST = 998, WM_DDE_POKE = 999,
                      WM_DDE_EXECUTE = 1000, WM_USER = 1024;

// WM_MOUSEWHEEL: the high word of wParam is the signed distance turned, in multiples of one
// notch; the low word the mouse key flags; lParam the pointer on the screen.
inline constexpr int WHEEL_DELTA = 120;

// WM_ACTIVATE wParam; WM_SIZE wParam
inline constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// CreateWindow's first WM_SIZE always carries SIZE_RESTORED, even for a window created with
// WS_MINIMIZE, which is minimised only afterwards by ShowWindow.
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND wParam
inline constexpr WPARAM SC_MINIMIZE = 0xF020, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120,
                        SC_TASKLIST = 0xF130, SC_KEYMENU = 0xF100;

// WM_CTLCOLOR types
inline constexpr UINT CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2,
                      CTLCOLOR_BTN = 3, CTLCOLOR_DLG = 4, CTLCOLOR_SCROLLBAR = 5,
                      CTLCOLOR_STATIC = 6;

// Owner draw
inline constexpr UINT ODT_BUTTON = 4;
// Bit flags combined with OR; for example, ODA_SELECT | ODA_FOCUS is 6.
inline constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
// Also bits: ODS_SELECTED | ODS_FOCUS is 17, a selected item that has the focus.
inline constexpr UINT ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8,
                      ODS_FOCUS = 16;

// WM_GETDLGCODE results
inline constexpr LRESULT DLGC_WANTARROWS = 1, DLGC_WANTTAB = 2, DLGC_WANTALLKEYS = 4,
                         DLGC_HASSETSEL = 8, DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20,
                         DLGC_RADIOBUTTON = 0x40, DLGC_WANTCHARS = 0x80, DLGC_STATIC = 0x100,
                         DLGC_BUTTON = 0x2000;

// [SECTION] Window styles
inline constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                       WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                       WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                       WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                       WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                       WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000,
                       WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000,
                       WS_MAXIMIZEBOX = 0x00010000,
                       WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                             WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The bit pattern of the most negative int, a value no real coordinate or size takes. CreateWindow
// tests x and width against it, and then replaces y and height along with them, whatever those
// hold.
inline constexpr int CW_USEDEFAULT = int(0x80000000);
// Class style bits tested with AND; the values 1, 2 and 8 keep any mix distinct.
inline constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008;

// Button styles, messages and notifications
inline constexpr DWORD BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2,
                       BS_AUTOCHECKBOX = 3, BS_RADIOBUTTON = 4, BS_GROUPBOX = 7,
                       BS_AUTORADIOBUTTON = 9, BS_OWNERDRAW = 0x0B, BS_TYPEMASK = 0x0F;
// Control messages count up from WM_USER separately for each class, so numbers repeat: WM_USER + 1
// is BM_SETCHECK, EM_SETSEL, LB_ADDSTRING and CB_LIMITTEXT at once. Only the class of the
// receiving window tells which one is meant, so a message must go to a control of its own class.
inline constexpr UINT BM_GETCHECK = WM_USER + 0, BM_SETCHECK = WM_USER + 1,
                      BM_GETSTATE = WM_USER + 2, BM_SETSTATE = WM_USER + 3,
                      BM_SETSTYLE = WM_USER + 4;
// Notification codes for the high word of a WM_COMMAND wParam, with the control's ID in the low
// word. Because BN_CLICKED is 0, a command carrying only an ID reads as a click.
inline constexpr WORD BN_CLICKED = 0, BN_DOUBLECLICKED = 5;

// Edit styles, messages, notifications
inline constexpr DWORD ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2, ES_UPPERCASE = 8,
                       ES_LOWERCASE = 0x10, ES_PASSWORD = 0x20, ES_AUTOHSCROLL = 0x80,
                       ES_READONLY = 0x800, ES_NUMBER = 0x2000;
// The EM_ numbers are not consecutive: EM_REPLACESEL and EM_LIMITTEXT sit at + 18 and + 21, and
// EM_GETSEL shares WM_USER + 0 with BM_GETCHECK and CB_GETEDITSEL.
inline constexpr UINT EM_GETSEL = WM_USER + 0, EM_SETSEL = WM_USER + 1, EM_LIMITTEXT = WM_USER + 21,
                      EM_REPLACESEL = WM_USER + 18;
// EM_SETSEL: wParam = start, lParam = end (end -1: to the end of the text)
inline constexpr WORD EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300,
                      EN_UPDATE = 0x0400, EN_MAXTEXT = 0x0501;

// Static styles
inline constexpr DWORD SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_ICON = 3, SS_BLACKRECT = 4,
                       SS_GRAYRECT = 5, SS_WHITERECT = 6, SS_BLACKFRAME = 7, SS_GRAYFRAME = 8,
                       SS_WHITEFRAME = 9, SS_SIMPLE = 0x0B, SS_LEFTNOWORDWRAP = 0x0C,
                       SS_NOPREFIX = 0x80;

// List box styles, messages, notifications (results LB_ERR = -1)
inline constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_NOINTEGRALHEIGHT = 0x0100,
                       LBS_HASSTRINGS = 0x0040, LBS_STANDARD = 0x00A00003;
// LB_ADDSTRING shares WM_USER + 1 with CB_LIMITTEXT, and LB_GETTEXT shares + 10 with
// CB_INSERTSTRING, so a list box message sent to a combo box does something else.
inline constexpr UINT LB_ADDSTRING = WM_USER + 1, LB_INSERTSTRING = WM_USER + 2,
                      LB_DELETESTRING = WM_USER + 3, LB_RESETCONTENT = WM_USER + 5,
                      LB_SETCURSEL = WM_USER + 7, LB_GETCURSEL = WM_USER + 9,
                      LB_GETTEXT = WM_USER + 10, LB_GETTEXTLEN = WM_USER + 11,
                      LB_GETCOUNT = WM_USER + 12, LB_SELECTSTRING = WM_USER + 13,
                      LB_DIR = WM_USER + 14, LB_GETTOPINDEX = WM_USER + 15,
                      LB_FINDSTRING = WM_USER + 16, LB_SETTOPINDEX = WM_USER + 24,
                      LB_FINDSTRINGEXACT = WM_USER + 35;
// LB_ERR is -1, a value no valid index takes, so a result must be compared with it before being
// used as an index.
inline constexpr LRESULT LB_ERR = -1, LB_OKAY = 0;
// Some list box and combo box codes coincide and others do not: 1 is both LBN_SELCHANGE and
// CBN_SELCHANGE, while LBN_SETFOCUS is 4 and CBN_SETFOCUS is 3.
inline constexpr WORD LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;

// Combo box styles, messages, notifications (results CB_ERR = -1)
inline constexpr DWORD CBS_SIMPLE = 1, CBS_DROPDOWN = 2, CBS_DROPDOWNLIST = 3,
                       CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200;
// Numbered apart from the list box set: CB_ADDSTRING is WM_USER + 3, while LB_ADDSTRING is WM_USER
// + 1.
inline constexpr UINT CB_GETEDITSEL = WM_USER + 0, CB_LIMITTEXT = WM_USER + 1,
                      CB_SETEDITSEL = WM_USER + 2, CB_ADDSTRING = WM_USER + 3,
                      CB_DELETESTRING = WM_USER + 4, CB_GETCOUNT = WM_USER + 6,
                      CB_GETCURSEL = WM_USER + 7, CB_GETLBTEXT = WM_USER + 8,
                      CB_GETLBTEXTLEN = WM_USER + 9, CB_INSERTSTRING = WM_USER + 10,
                      CB_RESETCONTENT = WM_USER + 11, CB_FINDSTRING = WM_USER + 12,
                      CB_SELECTSTRING = WM_USER + 13, CB_SETCURSEL = WM_USER + 14,
                      CB_SHOWDROPDOWN = WM_USER + 15, CB_FINDSTRINGEXACT = WM_USER + 24;
inline constexpr LRESULT CB_ERR = -1, CB_OKAY = 0;
// CBN_KILLFOCUS is 4, the same value as LBN_SETFOCUS, so a parent must check which kind of control
// sent a code before reading it.
inline constexpr WORD CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4,
                      CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8,
                      CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;

// Dialog styles and standard IDs
inline constexpr DWORD DS_MODALFRAME = 0x80, DS_SETFONT = 0x40, DS_CENTER = 0x0800;
// Distinct small integers, so a single int such as DialogState::result can say which one ended a
// dialog.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
                     IDNO = 7;

// [SECTION] Show commands, SetWindowPos flags, message box flags
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2,
                     SW_SHOWMAXIMIZED = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6,
                     SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9;
// Bit flags combined with OR: SWP_NOSIZE | SWP_NOMOVE is 3, which changes neither place nor size.
inline constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
                      SWP_NOREDRAW = 0x0008, SWP_NOACTIVATE = 0x0010, SWP_SHOWWINDOW = 0x0040,
                      SWP_HIDEWINDOW = 0x0080;
// A null handle, so passing HWND_TOP and passing no window are the same argument.
inline constexpr HWND HWND_TOP = nullptr;
// The low four bits hold a number picking the buttons. Bits 4-7 hold a number naming the icon, so
// 0x30 is an icon of its own, not 0x10 | 0x20. 0x100 picks the second default button, and 0x1000
// or 0x2000 sets the modality. MB_APPLMODAL is 0, meaning neither modal bit is set, so MB_YESNO |
// MB_ICONQUESTION is 0x24.
inline constexpr UINT MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002,
                      MB_YESNOCANCEL = 0x0003, MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005,
                      MB_ICONHAND = 0x0010, MB_ICONSTOP = 0x0010, MB_ICONQUESTION = 0x0020,
                      MB_ICONEXCLAMATION = 0x0030, MB_ICONINFORMATION = 0x0040,
                      MB_ICONASTERISK = 0x0040, MB_DEFBUTTON2 = 0x0100, MB_APPLMODAL = 0x0000,
                      MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;

// [SECTION] Menus
inline constexpr UINT MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_ENABLED = 0x0000,
                      MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000,
                      MF_CHECKED = 0x0008, MF_POPUP = 0x0010, MF_SEPARATOR = 0x0800,
                      MF_STRING = 0x0000;

// [SECTION] Keys (virtual key codes)
inline constexpr int VK_LBUTTON = 0x01, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
                     VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B,
                     VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
                     VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
                     VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72,
                     VK_F4 = 0x73, VK_F10 = 0x79;
// Letters and digits are their upper-case ASCII codes ('A'..'Z', '0'..'9').

// [SECTION] System colours and metrics
inline constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2,
                     COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5,
                     COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
                     COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11,
                     COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14,
                     COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17,
                     COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20;
// Indexes for GetSystemMetrics, not the metrics themselves; SM_CYMENU is the metric that
// kMenuBarHeight gives.
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
                     SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7,
                     SM_CYDLGFRAME = 8, SM_CXICON = 11, SM_CYICON = 12, SM_CYMENU = 15,
                     SM_CXFRAME = 32, SM_CYFRAME = 33;
// GetDeviceCaps
inline constexpr int NUMCOLORS = 24, BITSPIXEL = 12, PLANES = 14, HORZRES = 8, VERTRES = 10;

// [SECTION] GDI constants
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5;
// Background modes: TRANSPARENT leaves the background under drawn text as it is, while OPAQUE
// fills it.
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Bits for ExtTextOut-style calls, combined with OR: ETO_OPAQUE | ETO_CLIPPED is 6.
inline constexpr UINT ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;
// Indexes of stock objects, with brushes, pens and fonts in one numbering; NULL_BRUSH and
// HOLLOW_BRUSH are the same index, 5.
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3,
                     BLACK_BRUSH = 4, NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6,
                     BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Values for LOGFONT::lfWeight.
inline constexpr int FW_NORMAL = 400, FW_BOLD = 700;
// DT_LEFT is 0, so left alignment is what remains when neither DT_CENTER nor DT_RIGHT is set;
// DT_CENTER | DT_VCENTER | DT_SINGLELINE is 0x25.
inline constexpr UINT DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4,
                      DT_SINGLELINE = 0x20, DT_NOPREFIX = 0x800;

// Standard cursors and icons (resource names for LoadCursor/LoadIcon with no instance)
inline const char* const IDC_ARROW = "#32512";
inline const char* const IDC_IBEAM = "#32513";
inline const char* const IDC_WAIT = "#32514";
// The icon names reuse the cursor strings: IDI_APPLICATION has the same text as IDC_ARROW, and
// IDI_HAND the same as IDC_IBEAM. Only whether LoadIcon or LoadCursor receives the name tells
// which resource is meant.
inline const char* const IDI_APPLICATION = "#32512";
inline const char* const IDI_HAND = "#32513";
inline const char* const IDI_EXCLAMATION = "#32515";

// [SECTION] Limits of this platform
inline constexpr int MAX_PATH_LEN = 4095;  // longest path, without the terminating zero
// A title is the name and extension without directories, so it stays within MAX_TITLE_LEN while a
// full path may reach MAX_PATH_LEN. A buffer needs one more byte for the terminating zero.
inline constexpr int MAX_TITLE_LEN = 255;  // longest file title (name + extension)

}  // namespace win
