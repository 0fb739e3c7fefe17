// The single-line edit: typing, selection by keys and mouse, Backspace, Delete, Home, End, the
// select-all message, the text limit, case conversion and the notifications.
#include "controls_test_support.h"

namespace controls_test {
namespace {

using EditTest = ControlsTest;

struct Selection {
    DWORD start = 0, end = 0;
};
Selection GetSel(HWND edit) {
    Selection s;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start), reinterpret_cast<LPARAM>(&s.end));
    return s;
}

TEST_F(EditTest, TypingAndEditingKeys) {
    HWND edit = Make("edit", "", ES_LEFT, 20, 20, 120, 17, 7680);
    SetFocus(edit);
    wt::TypeText("3001");
    EXPECT_EQ(Text(edit), "3001");
    wt::KeyPress(VK_BACK);
    EXPECT_EQ(Text(edit), "300");
    wt::KeyPress(VK_HOME);
    wt::KeyPress(VK_DELETE);
    EXPECT_EQ(Text(edit), "00");
    wt::TypeText("1");
    EXPECT_EQ(Text(edit), "100");
    wt::KeyPress(VK_END);
    wt::KeyPress(VK_LEFT);
    wt::TypeText("5");
    EXPECT_EQ(Text(edit), "1050");
    // Shift+Left twice selects two characters; typing replaces them.
    wt::KeyPress(VK_LEFT, true);
    wt::KeyPress(VK_LEFT, true);
    EXPECT_EQ(GetSel(edit).start, 1u);
    EXPECT_EQ(GetSel(edit).end, 3u);
    wt::TypeText("x");
    EXPECT_EQ(Text(edit), "1x0");
    // Tab, Enter and Escape are not typed.
    SendMessage(edit, WM_CHAR, '\t', 0);
    SendMessage(edit, WM_CHAR, '\r', 0);
    SendMessage(edit, WM_CHAR, 27, 0);
    EXPECT_EQ(Text(edit), "1x0");
}

TEST_F(EditTest, TypedLatin1CharactersAreStoredAsUtf8AndEditedWhole) {
    HWND edit = Make("edit", "T", ES_AUTOHSCROLL, 20, 20, 120, 17, 1152);
    SetFocus(edit);
    SendMessage(edit, WM_KEYDOWN, VK_END, 0);
    SendMessage(edit, WM_CHAR, 0xE9, 0);  // e acute, as the key message carries it
    SendMessage(edit, WM_CHAR, 'l', 0);
    EXPECT_EQ(Text(edit), "T\xC3\xA9l");
    SendMessage(edit, WM_KEYDOWN, VK_LEFT, 0);
    SendMessage(edit, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(GetSel(edit).start, 1u) << "one step over the two bytes of the character";
    SendMessage(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(edit), "Tl");
    SetWindowText(edit, "\xC3\xA9");
    SendMessage(edit, WM_KEYDOWN, VK_END, 0);
    SendMessage(edit, WM_CHAR, '\b', 0);
    EXPECT_EQ(Text(edit), "");
}

TEST_F(EditTest, SelectAllThenTypeReplacesEverything) {
    HWND edit = Make("edit", "60", ES_LEFT, 20, 20, 38, 17, 7680);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(GetSel(edit).start, 0u);
    EXPECT_EQ(GetSel(edit).end, 2u);
    wt::TypeText("75");
    EXPECT_EQ(Text(edit), "75");
    SendMessage(edit, EM_SETSEL, 0, -1);
    wt::KeyPress(VK_BACK);
    EXPECT_EQ(Text(edit), "");
}

TEST_F(EditTest, MouseDragSelects) {
    HWND edit = Make("edit", "abcdefgh", ES_LEFT, 20, 20, 150, 17, 5);
    wt::MouseDown(edit, 1, 8);
    EXPECT_EQ(GetFocus(), edit);
    wt::MouseUp(edit, 149, 8);
    EXPECT_EQ(GetSel(edit).start, 0u);
    EXPECT_EQ(GetSel(edit).end, 8u);
    wt::Click(edit, 1, 8);
    EXPECT_EQ(GetSel(edit).start, GetSel(edit).end);
}

TEST_F(EditTest, NotificationsInOrder) {
    HWND edit = Make("edit", "", ES_LEFT, 20, 20, 80, 17, 7936);
    HWND other = Make("button", "x", BS_PUSHBUTTON, 200, 20, 40, 20, 9);
    SetFocus(edit);
    wt::TypeText("a");
    SetFocus(other);
    EXPECT_EQ(recorder().CodesFrom(7936), (std::vector<WORD>{EN_SETFOCUS, EN_CHANGE, EN_KILLFOCUS}));
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    recorder().Clear();
    SetDlgItemInt(parent, 7936, 60, FALSE);
    EXPECT_EQ(Text(edit), "60");
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(parent, 7936, &ok, FALSE), 60u);
    EXPECT_TRUE(ok);
}

TEST_F(EditTest, LimitAndCaseConversion) {
    HWND upper = Make("edit", "", ES_UPPERCASE, 20, 20, 200, 17, 200);
    SetFocus(upper);
    SendMessage(upper, EM_LIMITTEXT, 5, 0);
    wt::TypeText("c:/tervix");
    EXPECT_EQ(Text(upper), "C:/TE");
    const std::vector<WORD> codes = recorder().CodesFrom(200);
    EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
    HWND lower = Make("edit", "", ES_LOWERCASE, 20, 50, 200, 17, 201);
    SetFocus(lower);
    wt::TypeText("AbC");
    EXPECT_EQ(Text(lower), "abc");
}

TEST_F(EditTest, LongTextScrollsOnlyWithAutoHScroll) {
    const std::string text = "/home/somebody/pictures/stereograms/depth";
    HWND fixed = Make("edit", "", ES_LEFT, 20, 60, 60, 17, 200);
    SetFocus(fixed);
    wt::TypeText(text);
    const std::string kept = Text(fixed);
    EXPECT_TRUE(kept.starts_with("/home")) << kept;
    EXPECT_LT(kept.size(), text.size() / 2) << "without scrolling, typing stops at the right edge";

    HWND edit = Make("edit", "", ES_AUTOHSCROLL, 20, 20, 60, 17, 259);
    SetFocus(edit);
    wt::TypeText(text);
    EXPECT_EQ(Text(edit), text) << "typing goes on past the visible width";
    SendMessage(edit, EM_SETSEL, 0, -1);
    PumpPendingMessages();
    bool highlighted = false;
    for (int x = 0; x < 60; ++x)
        highlighted |= wt::PixelAt(edit, x, 8) == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_TRUE(highlighted);
}

}  // namespace
}  // namespace controls_test
