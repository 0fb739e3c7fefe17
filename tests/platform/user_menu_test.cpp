// Menus: loading from the registry, item states, the bar drawn above the client area, choosing
// by keyboard (Alt, F10, mnemonics, arrows, Enter, Escape) and by mouse; keys pressed with
// modifiers as keyboard layouts send them (AltGr types, Alt works the menus).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "user/testing.h"

namespace {

using namespace win;
namespace wt = win::testing;

constexpr std::array<MenuItemTemplate, 3> kFile = {
    {{"&Open...\tF3", 101, 0}, {nullptr, 0, 0}, {"E&xit", 102, 0}}};
constexpr std::array<MenuItemTemplate, 3> kOptions = {
    {{"&Diverging...", 201, MF_CHECKED}, {"&Converging...", 202, 0}, {"&Greyed", 203, MF_GRAYED}}};
constexpr std::array<PopupTemplate, 2> kPopups = {{{"&File", kFile}, {"&Options", kOptions}}};
constexpr MenuTemplate kMenu{kPopups};

std::vector<int> commands;
int popups_opened = 0;

LRESULT MenuOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
    if (msg == WM_INITMENUPOPUP) ++popups_opened;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        wt::StartHeadless();
        // Registered again after a test has restarted the layer.
        if (WNDCLASS known; !GetClassInfo(nullptr, "MenuOwner", &known)) {
            RegisterMenuResource("TestMenu", &kMenu);
            WNDCLASS wc;
            wc.lpfnWndProc = MenuOwnerProc;
            wc.lpszMenuName = "TestMenu";
            wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
            wc.lpszClassName = "MenuOwner";
            RegisterClass(&wc);
        }
        top_ = CreateWindow("MenuOwner", "menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300,
                            200, nullptr, nullptr, nullptr, nullptr);
        PumpPendingMessages();
        commands.clear();
        popups_opened = 0;
    }
    void TearDown() override {
        DestroyWindow(top_);
        PumpPendingMessages();
    }
    HWND OpenPopup() const { return GetWindow(top_, GW_HWNDLAST); }  // the newest top-level
    HWND top_ = nullptr;
};

TEST_F(MenuTest, TheBarLiesAboveTheClientArea) {
    RECT client, window;
    GetClientRect(top_, &client);
    GetWindowRect(top_, &window);
    EXPECT_EQ(client.bottom, 200 - 20);
    EXPECT_EQ(window.bottom - window.top, 200);
    EXPECT_EQ(wt::PixelAt(top_, 150, -10), RGB(255, 255, 255)) << "menu bar background";
    EXPECT_EQ(wt::PixelAt(top_, 150, -1), RGB(0, 0, 0)) << "the line under the bar";
    EXPECT_EQ(wt::PixelAt(top_, 150, 0), RGB(192, 192, 192)) << "client area";
}

TEST_F(MenuTest, ItemStatesChangeAndReportThePreviousState) {
    HMENU menu = GetMenu(top_);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuState(menu, 201, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 201, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(menu, 202, MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(menu, 202, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(menu, 203, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 101, MF_GRAYED | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, 101, MF_BYCOMMAND), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_POPUP, MF_POPUP);
}

TEST_F(MenuTest, KeyboardOpensMovesAndChooses) {
    wt::KeyPress(VK_MENU);  // Alt alone selects the bar
    EXPECT_EQ(wt::PixelAt(top_, 3, -10), RGB(0, 0, 128)) << "first bar item lit";
    wt::KeyPress('O');
    EXPECT_EQ(popups_opened, 1);
    wt::KeyPress(VK_DOWN);
    wt::KeyPress(VK_RETURN);
    EXPECT_EQ(commands, std::vector<int>{202});
    EXPECT_EQ(wt::PixelAt(top_, 3, -10), RGB(255, 255, 255)) << "the bar is back to normal";

    commands.clear();
    wt::KeyPress('F', false, false, true);  // Alt+F opens File, then its mnemonic chooses
    wt::KeyPress('X');
    wt::KeyPress(VK_F10);  // F10, Right to Options, Enter opens it, Enter takes its first item
    wt::KeyPress(VK_RIGHT);
    wt::KeyPress(VK_RETURN);
    wt::KeyPress(VK_RETURN);
    EXPECT_EQ(commands, (std::vector<int>{102, 201}));

    commands.clear();
    wt::KeyPress('O', false, false, true);
    wt::KeyPress('G');    // greyed: a beep, nothing chosen, still open
    wt::KeyPress(VK_UP);  // onto the greyed item: Enter does nothing
    wt::KeyPress(VK_RETURN);
    wt::KeyPress(VK_ESCAPE);  // closes the pop-up, the bar stays selected
    wt::KeyPress(VK_ESCAPE);  // leaves the menu
    wt::KeyPress('X');        // an ordinary key again
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(wt::PixelAt(top_, 3, -10), RGB(255, 255, 255));
}

TEST_F(MenuTest, MouseOpensAPopupAndChoosesAnItem) {
    wt::Click(top_, 60, -10);  // on "Options"
    HWND popup = OpenPopup();
    ASSERT_NE(popup, top_);
    RECT r;
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.top, 100 + 20) << "the pop-up hangs under the bar";
    EXPECT_EQ(wt::PixelAt(popup, 0, 0), RGB(0, 0, 0)) << "pop-up frame";
    wt::Click(popup, 30, 2 + 18 + 9);  // second item
    EXPECT_EQ(commands, std::vector<int>{202});
    EXPECT_FALSE(IsWindow(popup));

    wt::Click(top_, 60, -10);
    popup = OpenPopup();
    wt::Click(popup, 30, 2 + 2 * 18 + 9);  // greyed item: nothing
    EXPECT_TRUE(IsWindow(popup));
    wt::Click(top_, 150, 100);  // a click elsewhere closes the menu and goes no further
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(commands, std::vector<int>{202});
}

// With a menu open, the pointer moving onto another title opens that menu, and the click on it
// keeps it open; a second click on the open menu's title closes it.
TEST_F(MenuTest, ClickOnAnotherTitleSwitchesMenus) {
    wt::Click(top_, 10, -10);  // "File"
    ASSERT_NE(OpenPopup(), top_);
    wt::Click(top_, 60, -10);  // "Options", reached by moving there
    HWND popup = OpenPopup();
    ASSERT_NE(popup, top_);
    wt::Click(popup, 30, 2 + 18 + 9);
    EXPECT_EQ(commands, std::vector<int>{202}) << "the Options menu was the one open";
    wt::Click(top_, 10, -10);
    wt::Click(top_, 10, -10);
    EXPECT_EQ(OpenPopup(), top_) << "the second click closed it";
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

constexpr wt::Modifiers kNone{}, kShift{.shift = true}, kAltGr{.altgr = true}, kAlt{.alt = true},
    kAltShift{.shift = true, .alt = true}, kCtrl{.control = true},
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

TEST_F(MenuTest, AltGrTypesWhileAltWorksMenusAndCtrlStaysAControlKey) {
    HWND edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 20,
                             top_, reinterpret_cast<HMENU>(intptr_t(1)), nullptr, nullptr);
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
}

}  // namespace
