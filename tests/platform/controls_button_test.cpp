// Buttons: clicks by mouse and space bar, check marks set by the program or by auto styles,
// owner-drawn item states, the default button's frame, colours asked of the parent.
#include "controls_test_support.h"

namespace controls_test {

using namespace win;

namespace {

using ButtonTest = ControlsTest;

TEST_F(ButtonTest, MouseClickNotifiesOnceOnReleaseInside) {
    // Make takes the class, text, style, position, size and control id. The id is what CodesFrom
    // uses to pick out this control's notifications.
    HWND button = Make("button", "&Go", BS_PUSHBUTTON | WS_TABSTOP, 20, 20, 80, 26, 6144);
    wt::MouseDown(button, 10, 10);
    EXPECT_TRUE(recorder().CodesFrom(6144).empty()) << "no click before the button is released";
    // Bit 4 of the BM_GETSTATE result is the pushed flag, BST_PUSHED.
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & 4, 4) << "pressed look while down";
    wt::MouseUp(button, 12, 12);
    EXPECT_EQ(recorder().CodesFrom(6144), std::vector<WORD>{BN_CLICKED});
    // Pressing a button also gives it the focus.
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & 4, 0);
}

TEST_F(ButtonTest, ReleaseOutsideCancelsTheClick) {
    HWND button = Make("button", "Go", BS_PUSHBUTTON, 20, 20, 80, 26, 7);
    wt::MouseDown(button, 10, 10);
    // The point (200,100) lies outside the 80 by 26 button, so the release gives no BN_CLICKED.
    wt::MouseUp(button, 200, 100);
    EXPECT_TRUE(recorder().CodesFrom(7).empty());
}

TEST_F(ButtonTest, SpaceBarClicksOnRelease) {
    HWND button = Make("button", "Exit", BS_PUSHBUTTON, 20, 20, 80, 26, 5888);
    SetFocus(button);
    // KeyPress sends both key down and key up, which gives one click.
    wt::KeyPress(VK_SPACE);
    EXPECT_EQ(recorder().CodesFrom(5888), std::vector<WORD>{BN_CLICKED});
    // Key down alone shows the pressed look but does not click.
    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & 4, 4);
    EXPECT_EQ(recorder().CodesFrom(5888).size(), 1u);
    // The matching key-up gives the second click.
    SendMessage(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(recorder().CodesFrom(5888).size(), 2u);
}

TEST_F(ButtonTest, RadioButtonCheckIsTheProgramsWhileAutoStylesCheckThemselves) {
    HWND radio = Make("button", "Random Color RDS", BS_RADIOBUTTON, 20, 20, 200, 22, 8960);
    HWND auto1 = Make("button", "One", BS_AUTORADIOBUTTON | WS_GROUP, 20, 60, 100, 22, 11);
    HWND auto2 = Make("button", "Two", BS_AUTORADIOBUTTON, 20, 90, 100, 22, 12);
    HWND check = Make("button", "Check", BS_AUTOCHECKBOX | WS_GROUP, 20, 120, 100, 22, 13);

    wt::Click(radio, 5, 10);
    EXPECT_EQ(recorder().CodesFrom(8960), std::vector<WORD>{BN_CLICKED});
    // A plain radio button only notifies. Its check mark is the program's to set with BM_SETCHECK.
    EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), 0) << "BS_RADIOBUTTON does not check itself";
    SendMessage(radio, BM_SETCHECK, 1, 0);
    EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), 1);

    // WS_GROUP on auto1 starts a group of auto1 and auto2, and WS_GROUP on the check box starts
    // the next one. So clicking auto2 unchecks auto1 and leaves the check box out.
    wt::Click(auto1, 5, 10);
    wt::Click(auto2, 5, 10);
    EXPECT_EQ(SendMessage(auto1, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(auto2, BM_GETCHECK, 0, 0), 1);

    // An auto check box toggles on each click.
    wt::Click(check, 5, 10);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
    wt::Click(check, 5, 10);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 0);
}

TEST_F(ButtonTest, OwnerDrawnButtonGetsSelectedAndFocusStates) {
    HWND swatch = Make("button", "", BS_OWNERDRAW | WS_TABSTOP, 20, 20, 21, 21, 256);
    // The first WM_DRAWITEM comes from painting, so pending messages are pumped before it is
    // looked for.
    PumpPendingMessages();
    ASSERT_FALSE(recorder().draw_items.empty());
    EXPECT_EQ(recorder().draw_items.back().action, ODA_DRAWENTIRE);
    EXPECT_EQ(recorder().draw_items.back().id, 256u);

    recorder().Clear();
    wt::MouseDown(swatch, 5, 5);
    ASSERT_FALSE(recorder().draw_items.empty());
    const DrawItem pressed = recorder().draw_items.back();
    EXPECT_EQ(pressed.action, ODA_SELECT);
    // The press also takes the focus, so the selected drawing carries both ODS_SELECTED and
    // ODS_FOCUS.
    EXPECT_EQ(pressed.state & (ODS_SELECTED | ODS_FOCUS), ODS_SELECTED | ODS_FOCUS);

    recorder().Clear();
    wt::MouseUp(swatch, 5, 5);
    ASSERT_FALSE(recorder().draw_items.empty());
    EXPECT_EQ(recorder().draw_items.back().state & ODS_SELECTED, 0u);
    EXPECT_EQ(recorder().CodesFrom(256), std::vector<WORD>{BN_CLICKED});

    // A double-click gives the click of its first press and a double-click notification.
    recorder().Clear();
    wt::DoubleClick(swatch, 5, 5);
    const std::vector<WORD> codes = recorder().CodesFrom(256);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], BN_CLICKED);
    EXPECT_EQ(codes[1], BN_DOUBLECLICKED);

    HWND other = Make("button", "x", BS_PUSHBUTTON, 100, 20, 40, 20, 9);
    recorder().Clear();
    // Moving the focus away redraws with ODA_FOCUS and the focus bit clear.
    SetFocus(other);
    ASSERT_FALSE(recorder().draw_items.empty());
    EXPECT_EQ(recorder().draw_items.back().action, ODA_FOCUS);
    EXPECT_EQ(recorder().draw_items.back().state & ODS_FOCUS, 0u);
}

TEST_F(ButtonTest, DisabledButtonIgnoresTheMouse) {
    HWND button =
        Make("button", "Color File...", BS_PUSHBUTTON | WS_DISABLED, 20, 20, 138, 23, 7168);
    wt::Click(button, 10, 10);
    EXPECT_TRUE(recorder().CodesFrom(7168).empty());
}

TEST_F(ButtonTest, DefaultButtonHasTheThickerFrameAndColoursComeFromTheParent) {
    HWND plain = Make("button", "Cancel", BS_PUSHBUTTON, 20, 20, 80, 26, 2);
    HWND deflt = Make("button", "OK", BS_DEFPUSHBUTTON, 120, 20, 80, 26, 1);
    PumpPendingMessages();
    const COLORREF black = RGB(0, 0, 0);
    // Rows 0 and 1 at x=10: a plain button's frame is one pixel thick and the default button's is
    // two. Column 1 at y=10 shows the second line on the left side too.
    EXPECT_EQ(wt::PixelAt(plain, 10, 0), black);
    EXPECT_NE(wt::PixelAt(plain, 10, 1), black);
    EXPECT_EQ(wt::PixelAt(deflt, 10, 0), black);
    EXPECT_EQ(wt::PixelAt(deflt, 10, 1), black);
    EXPECT_EQ(wt::PixelAt(deflt, 1, 10), black);
    EXPECT_NE(wt::PixelAt(deflt, 0, 0), black) << "the frame's corners are left out";
    // These codes are how a dialog tells which push button is the default.
    EXPECT_EQ(SendMessage(deflt, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendMessage(plain, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

    // The parent's brush paints a radio button's background.
    recorder().ctlcolor_brush = GetSysColorBrush(COLOR_HIGHLIGHT);
    HWND radio = Make("button", "Dual", BS_RADIOBUTTON, 20, 80, 120, 22, 9472);
    PumpPendingMessages();
    EXPECT_NE(
        std::find(recorder().ctlcolor_types.begin(), recorder().ctlcolor_types.end(), CTLCOLOR_BTN),
        recorder().ctlcolor_types.end());
    // (118,1) is near the right edge of the 120-pixel radio button, where only the background
    // shows.
    EXPECT_EQ(wt::PixelAt(radio, 118, 1), GetSysColor(COLOR_HIGHLIGHT));
}

}  // namespace
}  // namespace controls_test
