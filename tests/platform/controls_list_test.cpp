// List box and combo box: their messages, sorting, mouse and keyboard selection, scrolling,
// notifications; the simple combo box's edit and list, subclassed as the colour editor does;
// the drop-down list.
#include "controls_test_support.h"

namespace controls_test {

using namespace win;

namespace {

using ListTest = ControlsTest;

// Measures the height of one line of DEFAULT_GUI_FONT on the window's DC. The tests treat it as
// one list row and aim at row k with y = 1 + k*h + h/2, the middle of that row below a one-pixel
// top offset.
int ItemHeight(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(hwnd, dc);
    return tm.tmHeight;
}

// Passes a C string through an LPARAM for the string messages. String literals outlive the call,
// so the pointer stays valid while the control reads it.
LPARAM Str(const char* s) { return reinterpret_cast<LPARAM>(s); }

// The zeroed 64-byte buffer makes the result an empty string whenever LB_GETTEXT writes nothing
// into it.
std::string ItemText(HWND list, int index) {
    char buffer[64] = {};
    SendMessage(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

TEST_F(ListTest, ListBoxMessages) {
    HWND list = Make("listbox", "", LBS_NOTIFY | WS_VSCROLL, 20, 20, 80, 120, 1280);
    // An empty list has no selection.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    for (const char* name : {"Red", "LtYellow", "Blue"})
        SendMessage(list, LB_ADDSTRING, 0, Str(name));
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemText(list, 1), "LtYellow") << "unsorted lists keep the order of adding";
    // The length counts the eight characters of "LtYellow" and not the terminator.
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 1, 0), 8);
    // Inserting at 0 returns the new index and pushes the rest down: White, Red, LtYellow, Blue.
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, Str("White")), 0);
    // A start of -1 searches from the first entry. "lt" matches the beginning of "LtYellow", now
    // at index 2.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, WPARAM(-1), Str("lt")), 2) << "prefix, case-blind";
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), Str("blue")), 3);
    // The exact search does not accept a prefix, so "Blu" finds nothing.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), Str("Blu")), LB_ERR);
    // "re" matches Red at 1, the first entry that begins with it. White is skipped because it only
    // contains "re" and does not begin with it.
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, WPARAM(-1), Str("re")), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    // The list has LBS_NOTIFY, yet selecting through messages sends nothing to the parent.
    EXPECT_TRUE(recorder().CodesFrom(1280).empty()) << "the program's selections are not notified";
    // Deleting the selected entry leaves nothing selected; entries below move up.
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 1, 0), 3);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(ItemText(list, 1), "LtYellow");
    // Index 7 lies beyond the three entries.
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 7, 0), LB_ERR);
    // An out-of-range index is refused and does not select anything.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 9, 0), LB_ERR);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
}

// A case-sensitive ASCII order would put "Banner.bmp" and "Zed" first, because capitals sort below
// lower case. Case-blind order gives alpha, Banner, the .ini entry, Zed.
TEST_F(ListTest, SortedListOrdersCaseBlind) {
    HWND list = Make("listbox", "", LBS_SORT, 20, 20, 80, 120, 1);
    for (const char* name : {"tervix.ini", "Banner.bmp", "alpha.tga", "Zed"})
        SendMessage(list, LB_ADDSTRING, 0, Str(name));
    EXPECT_EQ(ItemText(list, 0), "alpha.tga");
    EXPECT_EQ(ItemText(list, 1), "Banner.bmp");
    EXPECT_EQ(ItemText(list, 3), "Zed");
}

TEST_F(ListTest, MouseAndKeyboardSelectAndNotify) {
    HWND list = Make("listbox", "", LBS_NOTIFY | WS_BORDER, 20, 20, 100, 200, 1280);
    for (const char* name : {"Red", "Green", "Blue", "Grey", "White"})
        SendMessage(list, LB_ADDSTRING, 0, Str(name));
    const int h = ItemHeight(list);
    // Clicks the middle of row 2, Blue. The click both focuses and selects.
    wt::Click(list, 10, 1 + 2 * h + h / 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetFocus(), list);
    // The focus notification comes first and the selection change second, in that order.
    EXPECT_EQ(recorder().CodesFrom(1280), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
    // Clears the recorder so only the double-click's codes are left.
    recorder().Clear();
    wt::DoubleClick(list, 10, 1 + 3 * h + h / 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    const std::vector<WORD> codes = recorder().CodesFrom(1280);
    ASSERT_FALSE(codes.empty());
    // Only the last code is fixed: LBN_DBLCLK may be preceded by the selection change of the first
    // click.
    EXPECT_EQ(codes.back(), LBN_DBLCLK);

    // Keys go to the list because the click gave it the focus. Up moves from Grey (3) to Blue (2).
    wt::KeyPress(VK_UP);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    // End jumps to the last of the five entries and Home to the first.
    wt::KeyPress(VK_END);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);
    wt::KeyPress(VK_HOME);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    // From Red at 0, the first "g" finds Green at 1. The second "g" searches past the current
    // entry, skips Blue and lands on Grey at 3.
    wt::TypeText("g");  // next entry starting with G, then the one after
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    wt::TypeText("g");
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
    // The selected entry is drawn in the highlight colour.
    PumpPendingMessages();
    // x = 90 lies near the right edge of row 3, past the short text, so the pixel shows the row's
    // fill.
    EXPECT_EQ(wt::PixelAt(list, 90, 1 + 3 * h + 1), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(ListTest, ScrollBarAppearsWhenEntriesOverflowAndScrolls) {
    const int h = ItemHeight(parent);
    // 5*h + 2 holds exactly five rows plus two border pixels.
    HWND list = Make("listbox", "", WS_VSCROLL | WS_BORDER, 20, 20, 120, 5 * h + 2, 3);
    for (int i = 0; i < 4; ++i) SendMessage(list, LB_ADDSTRING, 0, Str("entry"));
    PumpPendingMessages();
    // x = 116 is where a bar would sit in this 120-pixel list. The test expects a drawn bar to
    // show the button face colour there.
    EXPECT_NE(wt::PixelAt(list, 116, h), GetSysColor(COLOR_BTNFACE)) << "no bar while all fit";
    // The list now has 30 entries, more than the five visible rows.
    for (int i = 0; i < 26; ++i) SendMessage(list, LB_ADDSTRING, 0, Str("more"));
    PumpPendingMessages();
    RECT r;
    GetClientRect(list, &r);
    // The bottom-right corner of the client area is the down arrow. One click scrolls one row.
    wt::Click(list, r.right - 5, r.bottom - 5);  // down arrow
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    // Twenty pixels up from the bottom is track below the thumb. A click there pages, so the top
    // moves past 1.
    wt::Click(list, r.right - 5, r.bottom - 25);  // track below the thumb: a page
    EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    wt::Click(list, r.right - 5, 4);  // up arrow
    // Clicking the scroll bar does not give the list the focus the key below needs.
    SetFocus(list);
    wt::KeyPress(VK_END);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 29);
    // Five rows are visible, so showing the last entry (29) puts index 25 at the top.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 25) << "the last entry scrolled into view";
    SendMessage(list, LB_SETTOPINDEX, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
}

// The expected top indexes come from three rows per notch, clamped between 0 and 25, the last top
// that still fills the five visible rows of 30 entries.
TEST_F(ListTest, WheelScrollsListsThreeLinesANotchWithinTheEntries) {
    const int h = ItemHeight(parent);
    HWND list = Make("listbox", "", WS_VSCROLL | WS_BORDER, 20, 20, 120, 5 * h + 2, 3);
    HWND button = Make("button", "OK", BS_PUSHBUTTON, 200, 20, 60, 24, 4);
    for (int i = 0; i < 30; ++i) SendMessage(list, LB_ADDSTRING, 0, Str("entry"));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    struct Turn {
        int notches;
        LRESULT top;
    };
    // Negative notches scroll down. Traced: -1 gives 3, -2 gives 3+6 = 9, -20 would give 69 and is
    // clamped to 25, +1 gives 22, +50 is clamped to 0.
    for (const Turn& turn : {Turn{-1, 3}, Turn{-2, 9}, Turn{-20, 25}, Turn{1, 22}, Turn{50, 0}}) {
        wt::Wheel(list, 10, 10, turn.notches);
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), turn.top) << turn.notches;
    }
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1) << "the wheel only scrolls";
    // The list used every turn itself, so none reached the parent's accumulated delta.
    EXPECT_EQ(recorder().wheel_delta, 0);

    wt::Wheel(button, 5, 5, -2);  // a window that does not scroll hands it to its parent
    // The recorder sums signed deltas, so two downward notches arrive as -2 * WHEEL_DELTA.
    EXPECT_EQ(recorder().wheel_delta, -2 * WHEEL_DELTA);

    HWND combo = Make("combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 20, 200, 120, 80, 5);
    for (int i = 0; i < 30; ++i) SendMessage(combo, CB_ADDSTRING, 0, Str("choice"));
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // The dropped list is found by class. The test expects this to return the pop-up rather than
    // the child list made above.
    HWND popup = FindWindow("listbox", nullptr);
    ASSERT_NE(popup, nullptr);
    wt::Wheel(popup, 10, 10, -1);
    // The pop-up scrolls like any list: one notch down moves its top from 0 to 3, and it stays
    // open.
    EXPECT_EQ(SendMessage(popup, LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_TRUE(IsWindowVisible(popup));
}

// The colour editor's combo box subclass: colours of the combo's own edit and list.
WNDPROC g_previous = nullptr;
// Every WM_CTLCOLOR type the subclass saw, in arrival order. The test clears it before each check.
std::vector<UINT> g_sub_ctlcolor;
// Counts every message through the subclass, to show that messages sent to the combo box pass
// through it.
int g_sub_messages = 0;
// Answers the colour requests of the combo box's edit and list with the button face brush and
// returns 0 for any other type. These messages never reach the previous procedure. Every other
// message goes to the procedure saved in g_previous, which must be set before the first message
// arrives.
LRESULT SubclassCombo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ++g_sub_messages;
    if (msg == WM_CTLCOLOR) {
        const UINT type = reinterpret_cast<const CTLCOLOR*>(lParam)->type;
        g_sub_ctlcolor.push_back(type);
        if (type == CTLCOLOR_EDIT || type == CTLCOLOR_LISTBOX)
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        return 0;
    }
    return CallWindowProc(g_previous, hwnd, msg, wParam, lParam);
}

// Added in this order to an unsorted combo box, so the indexes are Black 0, Red 1, Green 2, Blue
// 3, LtGrey 4, LtRed 5.
constexpr const char* kColours[] = {"Black", "Red", "Green", "Blue", "LtGrey", "LtRed"};

TEST_F(ListTest, SimpleComboBoxEditOverListSubclassed) {
    HWND combo = Make("combobox", "", CBS_SIMPLE | WS_VSCROLL | WS_TABSTOP, 20, 20, 90, 130, 1536);
    // SetWindowProc returns the procedure being replaced. SubclassCombo forwards to it.
    g_previous = SetWindowProc(combo, SubclassCombo);
    // Resets the counter after subclassing, so only the sends below are counted.
    g_sub_messages = 0;
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (const char* name : kColours) SendMessage(combo, CB_ADDSTRING, 0, Str(name));
    // One reset and six adds make seven sends, so at least seven messages must have passed
    // through.
    EXPECT_GT(g_sub_messages, 6) << "messages sent to the combo box go through its procedure";
    EXPECT_EQ(SendMessage(combo, CB_SELECTSTRING, WPARAM(-1), Str("Black")), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 6);
    // Selecting an entry copies its text into the combo box's edit.
    EXPECT_EQ(Text(combo), "Black");

    // Its edit and list are reachable children.
    HWND first = GetWindow(combo, GW_CHILD);
    ASSERT_NE(first, nullptr);
    HWND edit = nullptr, list = nullptr;
    // Walks the children in order, matching exact lower-case class names. The 16-byte buffer is
    // enough for these names.
    for (HWND w = first; w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        char cls[16] = {};
        GetClassName(w, cls, int(sizeof cls));
        if (std::string(cls) == "edit") edit = w;
        if (std::string(cls) == "listbox") list = w;
    }
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(list, nullptr);

    g_sub_ctlcolor.clear();
    // Invalidating both children and pumping makes them repaint, and repainting is what asks their
    // parent, the combo box, for colours.
    InvalidateRect(edit, nullptr, TRUE);
    InvalidateRect(list, nullptr, TRUE);
    PumpPendingMessages();
    EXPECT_NE(std::find(g_sub_ctlcolor.begin(), g_sub_ctlcolor.end(), CTLCOLOR_EDIT),
              g_sub_ctlcolor.end());
    EXPECT_NE(std::find(g_sub_ctlcolor.begin(), g_sub_ctlcolor.end(), CTLCOLOR_LISTBOX),
              g_sub_ctlcolor.end());
    // The list is painted with the brush the subclass returned. (60, 20) lies right of the entry
    // text.
    EXPECT_EQ(wt::PixelAt(list, 60, 20), GetSysColor(COLOR_BTNFACE));

    // Typing selects the first entry starting with the text.
    SetFocus(combo);
    // Focusing the combo box passes the focus on to its edit.
    EXPECT_EQ(GetFocus(), edit);
    wt::TypeText("lt");
    // Matching is case-blind and by prefix. LtGrey at 4 comes before LtRed at 5, so it is chosen.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 4);
    // The edit keeps what was typed and is not completed to the entry's text.
    EXPECT_EQ(Text(combo), "lt");
    const std::vector<WORD> codes = recorder().CodesFrom(1536);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_EDITCHANGE), codes.end());
    wt::TypeText("x");
    // No entry begins with "ltx", so the selection is cleared.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);

    // A click into the list selects and shows the entry, the focus staying in the edit.
    recorder().Clear();
    const int h = ItemHeight(list);
    // Clicks the middle of row 3, Blue.
    wt::Click(list, 10, 1 + 3 * h + h / 2);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Text(edit), "Blue");
    EXPECT_EQ(GetFocus(), edit);
    // A click in the list sends only the selection change, with no focus codes, because the focus
    // never left the edit.
    EXPECT_EQ(recorder().CodesFrom(1536), std::vector<WORD>{CBN_SELCHANGE});
    // The Down key in the edit moves the list selection from 3 to 4 and copies LtGrey into the
    // edit.
    wt::KeyPress(VK_DOWN);
    EXPECT_EQ(Text(edit), "LtGrey");
    char text[16] = {};
    // Returns the text length, 5, and copies "LtRed" into the buffer.
    EXPECT_EQ(SendMessage(combo, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_EQ(std::string(text), "LtRed");
    EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1), Str("green")), 2);
    // Returns the entries left: six minus one.
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 0, 0), 5);
    // An index of -1 clears the selection.
    SendMessage(combo, CB_SETCURSEL, WPARAM(-1), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

// A list whose last row shows only in part: a click on that row takes it, not the row above,
// and brings it into view.
TEST_F(ListTest, ClickOnThePartlyShownRowSelectsIt) {
    const int h = ItemHeight(parent);
    // Holds three and a half rows plus two border pixels.
    HWND list = Make("listbox", "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 20, 20, 100,
                     2 + 3 * h + h / 2, 1280);
    for (const char* name : {"LtCyan", "White", "Black", "Red", "Green"})
        SendMessage(list, LB_ADDSTRING, 0, Str(name));
    // With the top at 1, White, Black and Red show fully and Green shows half.
    SendMessage(list, LB_SETTOPINDEX, 1, 0);
    // h/4 into the fourth visible row is within the visible half of Green, index 4.
    wt::Click(list, 10, 1 + 3 * h + h / 4);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);
    // Scrolling to top 2 makes rows 2 to 4 visible, so Green is fully shown as the third row.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 2) << "the chosen row is scrolled into view";
}

// The dropped list is as wide as its longest entry needs, however narrow the closed field.
TEST_F(ListTest, DropDownFitsItsLongestEntry) {
    HWND combo = Make("combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 20, 20, 60, 100, 1136);
    const char* longest = "Image Files (*.BMP;*.TGA;*.PNG;*.JPG)";
    for (const char* name : {"All Files (*.*)", longest})
        SendMessage(combo, CB_ADDSTRING, 0, Str(name));
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND popup = FindWindow("listbox", nullptr);
    ASSERT_NE(popup, nullptr);
    HDC dc = GetDC(popup);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{};
    // Measures the text with the same font the list uses, on the pop-up's own DC.
    GetTextExtentPoint(dc, longest, int(strlen(longest)), &text);
    ReleaseDC(popup, dc);
    RECT client;
    GetClientRect(popup, &client);
    // 2 pixels of left margin plus room on the right require at least text width + 4.
    EXPECT_GE(client.right, text.cx + 4) << "text at 2 pixels from the left, and room after it";
    // Closes the pop-up so it does not stay open once the test is done.
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ListTest, DropDownListChoosesByKeysAndFromItsPopup) {
    HWND combo = Make("combobox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 20, 20, 120, 100, 1136);
    for (const char* name : {"Image Files", "BMP Files", "TGA Files"})
        SendMessage(combo, CB_ADDSTRING, 0, Str(name));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    RECT r;
    GetClientRect(combo, &r);
    // The window was made 100 high. That height includes the drop, and the closed field takes only
    // one line of it.
    EXPECT_LT(r.bottom, 40) << "the closed box is one line high";
    EXPECT_EQ(Text(combo), "Image Files");

    SetFocus(combo);
    // Down on a closed drop-down list moves the selection without opening the list.
    wt::KeyPress(VK_DOWN);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    // The focus code comes before the selection change.
    EXPECT_EQ(recorder().CodesFrom(1136), (std::vector<WORD>{CBN_SETFOCUS, CBN_SELCHANGE}));

    recorder().Clear();
    // A click on the closed field opens the pop-up.
    wt::Click(combo, 10, 5);
    HWND popup = FindWindow("listbox", nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(IsWindowVisible(popup));
    const int h = ItemHeight(popup);
    // Row 2 is "TGA Files". Choosing it closes the pop-up.
    wt::Click(popup, 10, 1 + 2 * h + h / 2);
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    const std::vector<WORD> codes = recorder().CodesFrom(1136);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_SELCHANGE), codes.end());
    // The focus returns to the combo box after the pop-up closes.
    EXPECT_EQ(GetFocus(), combo);

    // Escape closes the dropped list without choosing.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // Up moves the highlight in the open list. Escape discards it, so the selection stays at 2.
    wt::KeyPress(VK_UP);
    wt::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
}

}  // namespace
}  // namespace controls_test

namespace controls_test {
namespace {

// In a dialog: the drop-down chosen with the mouse (its bordered pop-up, pressed, leaves the
// dialog active) and the keyboard, and Tab out of a simple combo box's edit.
constexpr int kDrop = 30, kSimple = 31;
// Two combo boxes and a default OK button, all tab stops. The drop-down list comes first, so Tab
// from the simple combo box reaches OK.
constexpr DialogItemTemplate kComboItems[] = {
    {"combobox", "", kDrop, 4, 4, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {"combobox", "", kSimple, 4, 24, 80, 50, CBS_SIMPLE | WS_TABSTOP},
    {"button", "OK", IDOK, 100, 4, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
};
// A captioned modal popup with its font named and sized for the items above.
constexpr DialogTemplate kComboDialog{WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                      10,
                                      10,
                                      150,
                                      90,
                                      "Combos",
                                      "MS Sans Serif",
                                      8,
                                      kComboItems};

// On WM_INITDIALOG it fills both combo boxes with the same three entries, selects the first in the
// drop-down and returns TRUE. OK and Cancel end the dialog with their own id as the result.
// Returning FALSE for anything else leaves the message to the dialog's default handling.
BOOL ComboDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        for (int id : {kDrop, kSimple})
            for (const char* name : {"Home", "File System", "Program Folder"})
                SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, Str(name));
        SendDlgItemMessage(dialog, kDrop, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// DialogBox runs its own loop and does not return until the dialog ends. The steps therefore run
// from the idle hook, and their results are checked only after it returns.
TEST_F(ListTest, ComboBoxesInADialog) {
    RegisterDialogResource("ControlsComboDialog", &kComboDialog);
    LRESULT chosen = -1, after_escape = -1;
    bool popup_shown = false, dialog_active_while_pressed = false;
    int focus_after_choice = 0, focus_after_tab = 0, simple_edit_parent = 0;
    // Results go into locals captured by reference and are checked after the dialog closes. An
    // ASSERT here would only leave the lambda.
    std::vector<std::function<void()>> steps = {[&] {
        HWND dialog = GetActiveWindow();
        HWND drop = GetDlgItem(dialog, kDrop);
        wt::Click(drop, 5, 5);
        HWND popup = FindWindow("listbox", nullptr);
        ASSERT_NE(popup, nullptr);
        popup_shown = IsWindowVisible(popup) != FALSE;
        const int h = ItemHeight(popup);
        // Press and release are sent apart, so the active window can be read while the pop-up is
        // held down.
        wt::MouseDown(popup, 10, 1 + 2 * h + h / 2);
        dialog_active_while_pressed = GetActiveWindow() == dialog;
        wt::MouseUp(popup, 10, 1 + 2 * h + h / 2);
        chosen = SendMessage(drop, CB_GETCURSEL, 0, 0);
        // Records the focus as a control id after the pop-up closes.
        focus_after_choice = GetDlgCtrlID(GetFocus());
        // Dropped again with F4, Up, then Escape: the choice stays, the dialog stays open.
        wt::KeyPress(VK_F4);
        wt::KeyPress(VK_UP);
        wt::KeyPress(VK_ESCAPE);
        after_escape = SendMessage(drop, CB_GETCURSEL, 0, 0);
        HWND simple = GetDlgItem(dialog, kSimple);
        SetFocus(simple);
        // The focus lands in the simple combo box's edit, whose parent is the combo box itself.
        simple_edit_parent = GetDlgCtrlID(GetParent(GetFocus()));
        wt::KeyPress(VK_TAB);
        focus_after_tab = GetDlgCtrlID(GetFocus());
        // Return presses the default OK button, so the dialog ends with IDOK and DialogBox
        // returns.
        wt::KeyPress(VK_RETURN);
    }};
    // The idle hook fires many times. Advancing next runs each step once and then does nothing.
    size_t next = 0;
    wt::SetIdleHook([&] {
        if (next < steps.size()) steps[next++]();
    });
    EXPECT_EQ(DialogBox(nullptr, "ControlsComboDialog", parent, ComboDialogProc), IDOK);
    EXPECT_TRUE(popup_shown);
    EXPECT_TRUE(dialog_active_while_pressed);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(focus_after_choice, kDrop);
    EXPECT_EQ(after_escape, 2);
    EXPECT_EQ(simple_edit_parent, kSimple) << "the focus is in the combo box's edit";
    EXPECT_EQ(focus_after_tab, IDOK) << "Tab leaves the combo box's edit";
}

}  // namespace
}  // namespace controls_test
