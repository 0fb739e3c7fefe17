// Keys pressed with modifiers as keyboard layouts send them: characters typed with AltGr (or
// Ctrl+Alt) reach an edit field, Alt+letter still works the menus, Ctrl+letter stays a
// control key.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/windows.h"
#include "user/testing.h"

namespace {

using namespace win;
namespace wt = win::testing;

constexpr std::array<MenuItemTemplate, 1> kFile = {{{"E&xit", 102, 0}}};
constexpr std::array<PopupTemplate, 1> kPopups = {{{"&File", kFile}}};
constexpr MenuTemplate kMenu{kPopups};

int popups_opened = 0;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITMENUPOPUP) ++popups_opened;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::string Text(HWND hwnd) {
    char buffer[64] = {};
    GetWindowText(hwnd, buffer, int(sizeof buffer));
    return buffer;
}

// One key pressed in an edit holding "ab" with the caret at its end; then 'z' is typed, which
// reaches the edit only when the menu bar was left alone (or left with Escape after a pop-up).
struct LayoutCase {
    const char* what;
    int key;           // 0: a key the display sends no code for, only its text
    const char* text;  // what the layout gives, as the display sends it
    wt::Modifiers held;
    const char* after;
    int popups;
};

constexpr wt::Modifiers kNone{}, kShift{.shift = true}, kAltGr{.altgr = true},
    kAlt{.alt = true}, kAltShift{.shift = true, .alt = true}, kCtrl{.control = true},
    kCtrlAlt{.control = true, .alt = true};

constexpr LayoutCase kCases[] = {
    {"plain typing", 'Q', "q", kNone, "abqz", 0},
    {"shifted punctuation", 0, ":", kShift, "ab:z", 0},
    {"AltGr+Q types @", 'Q', "@", kAltGr, "ab@z", 0},
    {"Ctrl+Alt+Q types @", 'Q', "@", kCtrlAlt, "ab@z", 0},
    {"AltGr+7 types {", '7', "{", kAltGr, "ab{z", 0},
    {"AltGr on a key without a code types ~", 0, "~", kAltGr, "ab~z", 0},
    {"AltGr+Space types a blank", VK_SPACE, " ", kAltGr, "ab z", 0},
    {"AltGr+E: the euro sign is outside the character set", 'E', "\xE2\x82\xAC", kAltGr, "abz", 0},
    {"AltGr+F types no d-stroke and opens no menu", 'F', "\xC4\x91", kAltGr, "abz", 0},
    {"Ctrl+Alt+Q without text types nothing", 'Q', "", kCtrlAlt, "abz", 0},
    {"Alt+F opens File and types nothing", 'F', "f", kAlt, "abz", 1},
    {"Alt+Shift+F opens File", 'F', "F", kAltShift, "abz", 1},
    {"Alt+1 types nothing", '1', "1", kAlt, "abz", 0},
    {"Alt on a key without a code types nothing", 0, "+", kAlt, "abz", 0},
    {"Ctrl+A selects all", 'A', "", kCtrl, "z", 0},
};

TEST(KeyboardLayoutTest, AltGrTypesWhileAltWorksMenusAndCtrlStaysAControlKey) {
    wt::StartHeadless();
    RegisterMenuResource("LayoutMenu", &kMenu);
    WNDCLASS wc;
    wc.lpfnWndProc = OwnerProc;
    wc.lpszMenuName = "LayoutMenu";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = "LayoutOwner";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND top = CreateWindow("LayoutOwner", "layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                            300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 20,
                             top, reinterpret_cast<HMENU>(intptr_t(1)), nullptr, nullptr);
    wt::Activate(top);
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.what);
        SetWindowText(edit, "ab");
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 2, 2);
        popups_opened = 0;
        wt::KeyChord(c.key, c.text, c.held);
        EXPECT_EQ(popups_opened, c.popups);
        if (c.popups) {
            wt::KeyPress(VK_ESCAPE);  // closes the pop-up
            wt::KeyPress(VK_ESCAPE);  // leaves the bar
        }
        wt::TypeText("z");
        EXPECT_EQ(Text(edit), c.after);
    }
    DestroyWindow(top);
    PumpPendingMessages();
}

}  // namespace
