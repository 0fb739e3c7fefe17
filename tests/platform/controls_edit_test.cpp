// The single-line edit: typing, selection by keys and mouse, Backspace, Delete, Home, End, the
// select-all message, the text limit, case conversion, the clipboard and the notifications.
#include "controls_test_support.h"

namespace controls_test {

using namespace win;

namespace {

using EditTest = ControlsTest;

struct Selection {
    DWORD start = 0, end = 0;
};
// EM_GETSEL writes the start and end offsets through the two pointers passed as its parameters.
Selection GetSel(HWND edit) {
    Selection s;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s.start),
                reinterpret_cast<LPARAM>(&s.end));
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
    // Home puts the caret at 0, so Delete removes the first "3" and the "1" typed next goes in
    // front, giving "100".
    wt::KeyPress(VK_DELETE);
    EXPECT_EQ(Text(edit), "00");
    wt::TypeText("1");
    EXPECT_EQ(Text(edit), "100");
    wt::KeyPress(VK_END);
    // End then Left leaves the caret at 2, so "5" goes between "10" and "0".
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
    // The character arrives as the single byte 0xE9 and is stored as the two bytes C3 A9.
    SendMessage(edit, WM_CHAR, 0xE9, 0);  // e acute, as the key message carries it
    SendMessage(edit, WM_CHAR, 'l', 0);
    EXPECT_EQ(Text(edit), "T\xC3\xA9l");
    // "Tél" is four bytes. End leaves the caret at 4, the first Left moves it to 3, and the second
    // moves it to 1, past both bytes of the character.
    SendMessage(edit, WM_KEYDOWN, VK_LEFT, 0);
    SendMessage(edit, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(GetSel(edit).start, 1u) << "one step over the two bytes of the character";
    SendMessage(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(edit), "Tl");
    SetWindowText(edit, "\xC3\xA9");
    SendMessage(edit, WM_KEYDOWN, VK_END, 0);
    // One Backspace removes the whole two-byte character.
    SendMessage(edit, WM_CHAR, '\b', 0);
    EXPECT_EQ(Text(edit), "");
}

TEST_F(EditTest, SelectAllThenTypeReplacesEverything) {
    HWND edit = Make("edit", "60", ES_LEFT, 20, 20, 38, 17, 7680);
    SetFocus(edit);
    // An end of -1 selects to the end of the text, here offset 2.
    SendMessage(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(GetSel(edit).start, 0u);
    EXPECT_EQ(GetSel(edit).end, 2u);
    wt::TypeText("75");
    EXPECT_EQ(Text(edit), "75");
    SendMessage(edit, EM_SETSEL, 0, -1);
    wt::KeyPress(VK_BACK);
    EXPECT_EQ(Text(edit), "");
}

// One clipboard action on an edit holding `text` with `from`..`to` selected: a key (with Ctrl,
// Shift, Alt) or, when `message` is set, that message.
struct ClipboardCase {
    const char* what;
    DWORD style;
    int limit;  // 0: the default
    const char* text;
    // The selection set with EM_SETSEL. It may be given backwards, as 3,1 in the Shift+Delete
    // case.
    int from, to;
    const char* clipboard;
    // Used only when message is 0.
    int key;
    bool control, shift, alt;
    UINT message;
    // The text and selection expected after the action.
    const char* text_after;
    int from_after, to_after;
    const char* clipboard_after;
    // Expected counts of EN_CHANGE notifications and of beeps.
    int changes, beeps;
    // Whether exactly one EN_MAXTEXT is expected.
    bool max_text;
};

// Short names keep each table row readable. The column, not the name, decides which modifier is
// meant, and _ marks a modifier left up.
constexpr bool C = true, S = true, A = true, _ = false;
// Some traces from the table. With a limit of 5, "abc" takes only "12" of "12345" and reports
// EN_MAXTEXT. A number field refuses "2x" whole, with one beep. A paste stops at the first line
// break. A cut leaves the caret where the selection started.
constexpr ClipboardCase kClipboardCases[] = {
    {"Ctrl+C copies", 0, 0, "depth.tga", 0, 5, "old", 'C', C, _, _, 0, "depth.tga", 0, 5, "depth",
     0, 0, false},
    {"Ctrl+Insert copies", 0, 0, "depth.tga", 6, 9, "old", VK_INSERT, C, _, _, 0, "depth.tga", 6, 9,
     "tga", 0, 0, false},
    {"WM_COPY copies", ES_READONLY, 0, "depth.tga", 6, 9, "old", 0, _, _, _, WM_COPY, "depth.tga",
     6, 9, "tga", 0, 0, false},
    {"nothing selected: nothing copied", 0, 0, "depth", 2, 2, "old", 'C', C, _, _, 0, "depth", 2, 2,
     "old", 0, 0, false},
    {"Ctrl+X cuts", 0, 0, "abcdef", 1, 3, "old", 'X', C, _, _, 0, "adef", 1, 1, "bc", 1, 0, false},
    {"Shift+Delete cuts", 0, 0, "abcdef", 3, 1, "old", VK_DELETE, _, S, _, 0, "adef", 1, 1, "bc", 1,
     0, false},
    {"WM_CUT cuts", 0, 0, "abcdef", 0, 6, "old", 0, _, _, _, WM_CUT, "", 0, 0, "abcdef", 1, 0,
     false},
    {"read-only: no cut", ES_READONLY, 0, "abcdef", 1, 3, "old", 'X', C, _, _, 0, "abcdef", 1, 3,
     "old", 0, 1, false},
    {"Ctrl+V replaces the selection", 0, 0, "abcdef", 1, 3, "XY", 'V', C, _, _, 0, "aXYdef", 3, 3,
     "XY", 1, 0, false},
    {"Shift+Insert pastes", 0, 0, "ab", 1, 1, "XY", VK_INSERT, _, S, _, 0, "aXYb", 3, 3, "XY", 1, 0,
     false},
    {"WM_PASTE pastes", 0, 0, "ab", 2, 2, "XY", 0, _, _, _, WM_PASTE, "abXY", 4, 4, "XY", 1, 0,
     false},
    {"the first line only", 0, 0, "", 0, 0, "one\r\ntwo", 'V', C, _, _, 0, "one", 3, 3,
     "one\r\ntwo", 1, 0, false},
    {"an empty clipboard", 0, 0, "ab", 0, 2, "", 'V', C, _, _, 0, "ab", 0, 2, "", 0, 0, false},
    {"cut to the limit", 0, 5, "abc", 3, 3, "12345", 'V', C, _, _, 0, "abc12", 5, 5, "12345", 1, 0,
     true},
    {"a full edit takes nothing", 0, 3, "abc", 3, 3, "x", 'V', C, _, _, 0, "abc", 3, 3, "x", 0, 1,
     true},
    {"case conversion", ES_UPPERCASE, 0, "", 0, 0, "tga", 'V', C, _, _, 0, "TGA", 3, 3, "tga", 1, 0,
     false},
    {"digits into a number field", ES_NUMBER, 0, "1", 1, 1, "20", 'V', C, _, _, 0, "120", 3, 3,
     "20", 1, 0, false},
    {"no letters into a number field", ES_NUMBER, 0, "1", 1, 1, "2x", 'V', C, _, _, 0, "1", 1, 1,
     "2x", 0, 1, false},
    {"read-only: no paste", ES_READONLY, 0, "ab", 0, 2, "XY", 'V', C, _, _, 0, "ab", 0, 2, "XY", 0,
     1, false},
    {"Ctrl+Alt+V is no paste", 0, 0, "ab", 2, 2, "XY", 'V', C, _, A, 0, "ab", 2, 2, "XY", 0, 0,
     false},
    {"Ctrl+A selects all", 0, 0, "abc", 1, 1, "", 'A', C, _, _, 0, "abc", 0, 3, "", 0, 0, false},
};

TEST_F(EditTest, ClipboardKeysAndMessages) {
    for (const ClipboardCase& c : kClipboardCases) {
        SCOPED_TRACE(c.what);
        // ES_AUTOHSCROLL keeps the 200-pixel width from cutting text short. Every case builds a
        // fresh edit with id 300.
        HWND edit = Make("edit", c.text, ES_AUTOHSCROLL | c.style, 20, 20, 200, 17, 300);
        if (c.limit) SendMessage(edit, EM_LIMITTEXT, WPARAM(c.limit), 0);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, WPARAM(c.from), c.to);
        SetClipboardText(c.clipboard);
        // Clearing the recorder and draining the beep count here keeps the setup's own
        // notifications and beeps out of the counts.
        recorder().Clear();
        wt::TakeBeepCount();
        if (c.message)
            SendMessage(edit, c.message, 0, 0);
        else
            wt::KeyPress(c.key, c.shift, c.control, c.alt);
        EXPECT_EQ(Text(edit), c.text_after);
        EXPECT_EQ(GetSel(edit).start, DWORD(c.from_after));
        EXPECT_EQ(GetSel(edit).end, DWORD(c.to_after));
        EXPECT_EQ(GetClipboardText(), c.clipboard_after);
        const std::vector<WORD> codes = recorder().CodesFrom(300);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), c.changes);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), c.max_text ? 1 : 0);
        EXPECT_EQ(wt::TakeBeepCount(), c.beeps);
        // The next case's edit is then the only window with id 300.
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, MouseDragSelects) {
    HWND edit = Make("edit", "abcdefgh", ES_LEFT, 20, 20, 150, 17, 5);
    // Pressing the mouse also takes the focus.
    wt::MouseDown(edit, 1, 8);
    EXPECT_EQ(GetFocus(), edit);
    // Dragging from x=1 to x=149 of the 150-pixel edit covers all eight characters, so the
    // selection is 0..8.
    wt::MouseUp(edit, 149, 8);
    EXPECT_EQ(GetSel(edit).start, 0u);
    EXPECT_EQ(GetSel(edit).end, 8u);
    // A plain click collapses the selection to a caret.
    wt::Click(edit, 1, 8);
    EXPECT_EQ(GetSel(edit).start, GetSel(edit).end);
}

TEST_F(EditTest, NotificationsInOrder) {
    HWND edit = Make("edit", "", ES_LEFT, 20, 20, 80, 17, 7936);
    HWND other = Make("button", "x", BS_PUSHBUTTON, 200, 20, 40, 20, 9);
    SetFocus(edit);
    wt::TypeText("a");
    SetFocus(other);
    // Typing puts EN_CHANGE between the two focus notifications.
    EXPECT_EQ(recorder().CodesFrom(7936),
              (std::vector<WORD>{EN_SETFOCUS, EN_CHANGE, EN_KILLFOCUS}));
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    recorder().Clear();
    // SetDlgItemInt and GetDlgItemInt find the edit through the fixture's parent window and id
    // 7936. FALSE treats the number as unsigned.
    SetDlgItemInt(parent, 7936, 60, FALSE);
    EXPECT_EQ(Text(edit), "60");
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(parent, 7936, &ok, FALSE), 60u);
    EXPECT_TRUE(ok);
}

TEST_F(EditTest, LimitAndCaseConversion) {
    HWND upper = Make("edit", "", ES_UPPERCASE, 20, 20, 200, 17, 200);
    SetFocus(upper);
    // With a limit of 5, only "c:/te" of "c:/tervix" is taken and shown upper-cased. The refused
    // characters bring EN_MAXTEXT.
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
    // Without ES_AUTOHSCROLL, the 60-pixel edit stops taking characters once the text reaches its
    // right edge, so it keeps fewer than half of the 41.
    EXPECT_LT(kept.size(), text.size() / 2) << "without scrolling, typing stops at the right edge";

    HWND edit = Make("edit", "", ES_AUTOHSCROLL, 20, 20, 60, 17, 259);
    SetFocus(edit);
    wt::TypeText(text);
    EXPECT_EQ(Text(edit), text) << "typing goes on past the visible width";
    SendMessage(edit, EM_SETSEL, 0, -1);
    PumpPendingMessages();
    // Row 8 is scanned across the visible width for the highlight colour, which shows the
    // selection is drawn even though the text runs past the edge.
    bool highlighted = false;
    for (int x = 0; x < 60; ++x)
        highlighted |= wt::PixelAt(edit, x, 8) == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_TRUE(highlighted);
}

}  // namespace
}  // namespace controls_test
