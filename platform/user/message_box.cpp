// Message boxes: a modal window with the icon, the text lines and the buttons, centred on the
// screen; the window that had the focus gets it back.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "user/user.h"
#include "user/window_store.h"

namespace win {
namespace user {

namespace {

// Layout sizes in dialog window coordinates.
constexpr int kMargin = 16, kIconSide = 32, kIconGap = 16;
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 8, kTextToButtons = 16;
constexpr int kMinWidth = 180;
constexpr int kMaxTextShare = 5;  // eighths of the screen width a line of text may take
// The low nibble selects the buttons, the next selects the icon, and the next holds the default
// button's index, which MessageBox shifts down by 8.
constexpr UINT kButtonsMask = 0x000F, kIconMask = 0x00F0, kDefaultMask = 0x0F00;

struct Button {
    int id;
    const char* label;
};

// Lives on MessageBox's stack; its address is the box's user data, so it is valid only while the
// modal loop runs.
struct BoxData {
    std::vector<Button> buttons;
    HICON icon = nullptr;
    int default_id = IDOK;
    bool has_cancel = false;
    bool ok_only = false;
};

// Any unrecognised button code falls back to a lone OK. The '&' in a label marks its mnemonic; OK
// and Cancel have none.
std::vector<Button> buttons_of(UINT type) {
    switch (type & kButtonsMask) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

HICON icon_of(UINT type) {
    // Only these two icon kinds are drawn. Any other gives no icon, and the text then starts at
    // the margin.
    switch (type & kIconMask) {
    case MB_ICONHAND: return LoadIcon(nullptr, IDI_HAND);
    case MB_ICONEXCLAMATION: return LoadIcon(nullptr, IDI_EXCLAMATION);
    default: return nullptr;
    }
}

std::vector<std::string> lines_of(const char* text) {
    // Splits at '\n' and drops '\r', so "a\r\nb" gives {"a", "b"}. Null or empty text gives one
    // empty line, and a trailing newline gives an empty last line.
    std::vector<std::string> lines(1);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n')
            lines.emplace_back();
        else if (*p != '\r')
            lines.back() += *p;
    }
    return lines;
}

BoxData* data_of(HWND box) { return reinterpret_cast<BoxData*>(GetWindowUserData(box)); }

BOOL message_box_proc(HWND box, UINT msg, WPARAM wParam, LPARAM) {
    BoxData* data = data_of(box);
    // Messages that arrive before the user data is set are left unhandled.
    if (!data) return FALSE;
    switch (msg) {
    // Focuses the default button and returns FALSE, because the focus has already been set.
    case WM_INITDIALOG: set_dialog_focus(GetDlgItem(box, data->default_id)); return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Escape in a box without Cancel does nothing, except in an OK-only box, where it ends
        // with IDOK. Any other id ends the box only if it belongs to one of its buttons.
        if (id == IDCANCEL && !data->has_cancel) {
            if (data->ok_only) EndDialog(box, IDOK);  // Escape closes a box with only OK
            return TRUE;
        }
        for (const Button& b : data->buttons)
            if (b.id == id) EndDialog(box, id);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(box, &ps);
        // Only the icon is painted here; the text and the buttons are child windows.
        if (data->icon) DrawIcon(hdc, kMargin, kMargin, data->icon);
        EndPaint(box, &ps);
        return TRUE;
    }
    default: return FALSE;
    }
}

struct Measured {
    int text_width = 0, line_height = 0;
};

int text_width(HDC dc, const std::string& text) {
    SIZE size;
    GetTextExtentPoint(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Lines wider than `limit` are broken at blanks (a single word wider than that stays whole).
std::vector<std::string> wrap(HDC dc, const std::vector<std::string>& lines, int limit) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string current;
        size_t pos = 0;
        // The do-while gives an empty line one empty output line. Because the first word is taken
        // without measuring, a word wider than the limit stays whole. With "aa bb cc", where only
        // "aa bb" fits, the result is {"aa bb", "cc"}.
        do {
            size_t end = line.find(' ', pos);
            std::string word =
                line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            std::string longer = current;
            if (!current.empty()) longer += ' ';
            longer += word;
            if (!current.empty() && text_width(dc, longer) > limit) {
                out.push_back(current);
                current = word;
            } else {
                current = longer;
            }
            pos = end == std::string::npos ? end : end + 1;
        } while (pos != std::string::npos);
        out.push_back(current);
    }
    return out;
}

// Wraps the lines to the widest text a box may have and measures them.
Measured measure(std::vector<std::string>* lines, HFONT font) {
    Measured m;
    // Measures on a screen context with the box's font selected, then restores the old object. The
    // limit is five eighths of the screen: 640 on a 1024-wide screen.
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    m.line_height = std::max(tm.tmHeight, 1);
    *lines = wrap(dc, *lines, GetSystemMetrics(SM_CXSCREEN) * kMaxTextShare / 8);
    for (const std::string& line : *lines)
        m.text_width = std::max(m.text_width, text_width(dc, line));
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return m;
}

void add_child(HWND box, const char* cls, const char* text, DWORD style, RECT r, int id,
               HFONT font) {
    // The control id travels in the menu argument, as child windows take it. Each child gets the
    // box's font.
    HWND c = CreateWindow(cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, box, reinterpret_cast<HMENU>(intptr_t(id)),
                          GetProgramInstance(), nullptr);
    if (c) send(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

// Where a box's parts go: its size, the block of text lines and the row of buttons.
struct BoxLayout {
    int width = 0, height = 0;
    Measured text;
    POINT text_origin, buttons_origin;
};

BoxLayout lay_out(const BoxData& data, std::vector<std::string>* lines, HFONT font) {
    BoxLayout l;
    l.text = measure(lines, font);
    const int text_left = kMargin + (data.icon ? kIconSide + kIconGap : 0);
    const int text_height = int(lines->size()) * l.text.line_height;
    const int content_height = std::max(data.icon ? kIconSide : 0, text_height);
    const int n = int(data.buttons.size());
    // buttons_of always returns at least one button, so n-1 is never negative.
    const int buttons_width = n * kButtonWidth + (n - 1) * kButtonGap;
    // One OK button, no icon and 100-wide text give max(16+100+16, 75+32, 180) = 180, with
    // buttons_origin.x = (180-75)/2 = 52.
    l.width =
        std::max({text_left + l.text.text_width + kMargin, buttons_width + 2 * kMargin, kMinWidth});
    l.height = kMargin + content_height + kTextToButtons + kButtonHeight + kMargin;
    // Text shorter than the icon is centred against it: one 13-high line beside a 32-high icon
    // starts at 16+(32-13)/2 = 25.
    l.text_origin = POINT{text_left, kMargin + (content_height - text_height) / 2};
    l.buttons_origin = POINT{(l.width - buttons_width) / 2, l.height - kMargin - kButtonHeight};
    return l;
}

void add_text(HWND box, const std::vector<std::string>& lines, const BoxLayout& l, HFONT font) {
    const int left = l.text_origin.x;
    for (size_t i = 0; i < lines.size(); ++i) {
        int top = l.text_origin.y + int(i) * l.text.line_height;
        // Each line is its own static child, all the same width. SS_NOPREFIX shows '&' literally.
        add_child(box, "static", lines[i].c_str(), SS_LEFT | SS_NOPREFIX,
                  RECT{left, top, left + l.text.text_width, top + l.text.line_height}, -1, font);
    }
}

void add_buttons(HWND box, const BoxData& data, const BoxLayout& l, HFONT font) {
    const int top = l.buttons_origin.y;
    for (size_t i = 0; i < data.buttons.size(); ++i) {
        const Button& b = data.buttons[i];
        // The first button starts the tab group, and only the default button gets the default push
        // style.
        DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                      (b.id == data.default_id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        int left = l.buttons_origin.x + int(i) * (kButtonWidth + kButtonGap);
        add_child(box, "button", b.label, style,
                  RECT{left, top, left + kButtonWidth, top + kButtonHeight}, b.id, font);
    }
}

// Without a script: Escape, and where Escape does nothing (Yes/No), the safe answer.
void give_up(HWND box, const BoxData& data) {
    // Escape is tried first. If that did not end the box, it ends with IDNO when there is one, or
    // else with the last button: IDIGNORE for abort, retry and ignore.
    send(box, WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), BN_CLICKED), 0);
    std::shared_ptr<DialogState> s = dialog_state(box);
    if (s && !s->ended) {
        bool has_no = std::any_of(data.buttons.begin(), data.buttons.end(),
                                  [](const Button& b) { return b.id == IDNO; });
        EndDialog(box, has_no ? IDNO : data.buttons.back().id);
    }
}

void log_message_box(const char* text, const char* caption) {
    std::string& log = state().message_box_log;
    // Entries are separated by a newline, each being the caption line followed by the text.
    if (!log.empty()) log += '\n';
    log += caption ? caption : "";
    log += '\n';
    log += text ? text : "";
}

}  // namespace
}  // namespace user

using namespace user;

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    log_message_box(text, caption);
    BoxData data;
    data.buttons = buttons_of(type);
    // Clamped to the last button: a default index of 3 with two buttons gives index 1.
    size_t default_index = std::min<size_t>((type & kDefaultMask) >> 8, data.buttons.size() - 1);
    data.default_id = data.buttons[default_index].id;
    // The box is logged and its default computed even when nothing is shown.
    if (!state().started) {  // no display: the text goes to the terminal, the default is taken
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        return data.default_id;
    }
    data.icon = icon_of(type);
    data.ok_only = (type & kButtonsMask) == MB_OK;
    data.has_cancel = std::any_of(data.buttons.begin(), data.buttons.end(),
                                  [](const Button& b) { return b.id == IDCANCEL; });
    // Taken before the box exists, so the box's own focus does not replace it.
    HWND had_focus = GetFocus();

    HFONT font = GetStockObject(DEFAULT_GUI_FONT);
    std::vector<std::string> lines = lines_of(text);
    const BoxLayout l = lay_out(data, &lines, font);
    // Centred on the screen, but never placed at a negative position when the box is larger than
    // the screen.
    int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - l.width) / 2);
    int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - l.height) / 2);

    auto st = std::make_shared<DialogState>();
    st->proc = message_box_proc;
    st->task_modal = (type & (MB_SYSTEMMODAL | MB_TASKMODAL)) != 0;
    HWND box = create_dialog_frame(caption ? caption : "", WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                   RECT{x, y, x + l.width, y + l.height}, owner, st);
    if (!box) return data.default_id;
    // Set only after creation, so message_box_proc ignores messages sent during it.
    SetWindowUserData(box, reinterpret_cast<intptr_t>(&data));
    send(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    add_text(box, lines, l, font);
    add_buttons(box, data, l, font);
    st->default_id = data.default_id;

    // give_up is handed to the modal loop for when it cannot wait for input. Focus goes back
    // afterwards only if the saved window still exists.
    int result = run_modal_dialog(box, 0, [box, &data] { give_up(box, data); });
    if (had_focus && IsWindow(had_focus)) SetFocus(had_focus);
    return result;
}

}  // namespace win
