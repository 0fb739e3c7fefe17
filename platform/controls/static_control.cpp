// The "static" class: text (left, centred, right, word-wrapped unless SS_LEFTNOWORDWRAP or
// SS_SIMPLE, '&' prefixes unless SS_NOPREFIX), icons, filled rectangles and frames.
#include <vector>

#include "controls/control_common.h"

namespace win::controls {
namespace {

// Per-window state that GetState keeps for each static control. Draw selects `font` through
// FontOrDefault, so a null font falls back to the default one. `icon` is set only by
// LoadIconFromText, which runs only for SS_ICON windows.
struct StaticState {
    HFONT font = nullptr;
    HICON icon = nullptr;
};

// The low five style bits pick one kind: a text alignment, an icon, a filled rectangle or a frame.
// Draw and DrawTextStatic compare this value with the SS_ constants rather than testing bits.
DWORD Kind(HWND hwnd) { return GetWindowStyle(hwnd) & 0x1F; }

// Breaks text into lines that fit `width` (at blanks; a word wider than the line stays whole)
// and at '\n'.
std::vector<std::string> WrapLines(HDC hdc, const std::string& text, int width, bool no_prefix) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Using `<=` lets a text that ends in '\n' yield a last empty line, and lets an empty text
    // yield one empty line. For example, "a\n" gives {"a", ""}.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        // Dropping a trailing '\r' makes CR-LF breaks wrap the same as bare '\n'.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        std::string line;
        size_t pos = 0;
        while (pos < paragraph.size()) {
            // Words are split at single blanks. Two blanks in a row give an empty word, which adds
            // one more blank to the line.
            size_t word_end = paragraph.find(' ', pos);
            if (word_end == std::string::npos) word_end = paragraph.size();
            const std::string word = paragraph.substr(pos, word_end - pos);
            std::string candidate = line;
            if (!line.empty()) candidate += ' ';
            candidate += word;
            // A word only moves to a new line when the current line already holds something, so a
            // word wider than `width` stands alone. Example with width 50: line "ab" plus word
            // "cd" measures 55, so "ab" is emitted and "cd" starts the next line.
            if (!line.empty() && LabelWidth(hdc, candidate, no_prefix) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            // Skips the blank. At the end of the paragraph this steps past its size and ends the
            // loop.
            pos = word_end + 1;
        }
        // Each paragraph's last line is pushed even when empty, so blank lines still take up a
        // line's height.
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void DrawTextStatic(HWND hwnd, HDC hdc, const RECT& r, HBRUSH background) {
    FillRect(hdc, &r, background);
    // This runs after ControlColors in Draw, so it overrides the text colour set there.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    const DWORD style = GetWindowStyle(hwnd);
    const DWORD kind = Kind(hwnd);
    const bool no_prefix = (style & SS_NOPREFIX) != 0;
    // SS_LEFT, SS_SIMPLE, SS_LEFTNOWORDWRAP and any other text kind fall through to DT_LEFT.
    const UINT align = kind == SS_CENTER ? DT_CENTER : (kind == SS_RIGHT ? DT_RIGHT : DT_LEFT);
    // Wrapping is done here line by line, so every DrawText call is single-line.
    const UINT format = align | DT_SINGLELINE | (no_prefix ? DT_NOPREFIX : 0);
    const std::string text = WindowText(hwnd);
    const int line_height = FontHeight(hdc);
    const bool wrap = kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP;
    const std::vector<std::string> lines =
        wrap ? WrapLines(hdc, text, r.right - r.left, no_prefix) : std::vector<std::string>{text};
    int y = r.top;
    for (const std::string& line : lines) {
        // Lines that start below the client area are skipped. A line that starts inside it but
        // runs past the bottom is still drawn.
        if (y >= r.bottom) break;
        RECT line_rect{r.left, y, r.right, y + line_height};
        DrawText(hdc, line.c_str(), int(line.size()), &line_rect, format);
        y += line_height;
    }
}

void Draw(HWND hwnd, HDC hdc) {
    // The state was made in WM_CREATE.
    StaticState& st = *GetState<StaticState>(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    SelectObject(hdc, FontOrDefault(st.font));
    const HBRUSH background = ControlColors(hwnd, hdc, CTLCOLOR_STATIC);
    switch (Kind(hwnd)) {
    case SS_ICON:
        FillRect(hdc, &r, background);
        // The icon is drawn at the client area's top-left corner at its own size, over the filled
        // background.
        if (st.icon != nullptr) DrawIcon(hdc, 0, 0, st.icon);
        return;
    // Rectangle and frame kinds use only system colours; they ignore the window text and the
    // background brush.
    case SS_BLACKRECT: FillSolid(hdc, r, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillSolid(hdc, r, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillSolid(hdc, r, GetSysColor(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameSolid(hdc, r, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameSolid(hdc, r, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameSolid(hdc, r, GetSysColor(COLOR_WINDOW)); return;
    default: DrawTextStatic(hwnd, hdc, r, background); return;
    }
}

void LoadIconFromText(HWND hwnd) {
    const std::string name = WindowText(hwnd);
    StaticState& st = *GetState<StaticState>(hwnd);
    st.icon = name.empty() ? nullptr : LoadIcon(GetProgramInstance(), name.c_str());
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Creates the state up front so that later messages find it.
        GetState<StaticState>(hwnd);
        if (Kind(hwnd) == SS_ICON) LoadIconFromText(hwnd);
        return 0;
    case WM_PAINT: PaintCycle(hwnd, [&](HDC hdc) { Draw(hwnd, hdc); }); return 0;
    case WM_SETTEXT: {
        // DefWindowProc stores the new text first, so LoadIconFromText and the repaint read the
        // new value.
        const LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
        if (Kind(hwnd) == SS_ICON) LoadIconFromText(hwnd);
        // FALSE means no erase: Draw fills the background itself on every kind.
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: {
        LRESULT result;
        // Messages that CommonMessage does not handle fall through to DefWindowProc.
        if (CommonMessage<StaticState>(hwnd, msg, wParam, lParam, &result)) return result;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    }
}

}  // namespace win::controls
