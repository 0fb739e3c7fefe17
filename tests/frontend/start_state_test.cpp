// The main window as it starts: size and place, controls, focus, status line and menu.
#include "frontend/file_commands.h"
#include "frontend/window_drawing.h"
#include "main_window_fixture.h"

namespace frontend::testing {

using namespace win;

// The window measures 475 x 435 plus borders. The last three arguments add twice the first to the
// width and twice the second plus the third to the height, so 1, 1, 20 gives 477 x 457. Left is
// (640 - 477) / 2 = 81.5, giving 81, and top is (480 - 457) / 4 = 5.75, giving 5.
TEST(MainWindowPlace, CentredAcrossAndAQuarterOfTheFreeHeightDown) {
    const RECT old_screen = main_window_rect(640, 480, 1, 1, 20);
    EXPECT_EQ(old_screen.right - old_screen.left, 477);
    EXPECT_EQ(old_screen.bottom - old_screen.top, 457);
    EXPECT_EQ(old_screen.left, 81);
    EXPECT_EQ(old_screen.top, 5);
    // Our metrics: no borders, no caption; a screen smaller than the window gives negative
    // places that truncate toward zero.
    const RECT tiny = main_window_rect(400, 300, 0, 0, 0);
    // Without borders the window is 475 x 435. (400 - 475) / 2 = -37.5 truncates to -37, and (300
    // - 435) / 4 = -33.75 truncates to -33.
    EXPECT_EQ(tiny.left, -37);
    EXPECT_EQ(tiny.top, -33);
}

TEST_F(MainWindowTest, StartsWithExitFocusedAndTheStartValues) {
    RECT outer;
    GetWindowRect(main, &outer);
    EXPECT_EQ(outer.right - outer.left, 475);
    EXPECT_EQ(outer.bottom - outer.top, 435);
    RECT client;
    GetClientRect(main, &client);
    // The client area loses only the menu bar's height, because these metrics add no border and no
    // caption.
    EXPECT_EQ(client.right, 475);
    EXPECT_EQ(client.bottom, 435 - GetSystemMetrics(SM_CYMENU));

    EXPECT_EQ(focused(), kExitButton);
    EXPECT_EQ(front().status_index, kStatusExit);
    EXPECT_EQ(field_text(kPatternWidthField), "60");
    EXPECT_EQ(field_text(kPixelDensityField), "50");
    EXPECT_EQ(field_text(kDepthFactorField), "50");
    EXPECT_EQ(field_text(kPixelsPerInchField), "80");
    // Only the Black & White radio button starts checked.
    for (int c = kBlackWhiteButton; c <= kDualImageButton; ++c)
        EXPECT_EQ(SendMessage(control(c), BM_GETCHECK, 0, 0), c == kBlackWhiteButton ? 1 : 0);
    // In Black & White the background, colour and create-colour buttons start disabled, while the
    // source button stays usable.
    EXPECT_FALSE(IsWindowEnabled(control(kBackgroundButton)));
    EXPECT_FALSE(IsWindowEnabled(control(kColorButton)));
    EXPECT_FALSE(IsWindowEnabled(control(kCreateColorButton)));
    EXPECT_TRUE(IsWindowEnabled(control(kSourceButton)));

    const engine::Settings& s = front().settings;
    EXPECT_EQ(s.output_style, engine::kBlackWhite);
    EXPECT_EQ(s.converging + s.filter + s.maximize_depth + s.guide_dots + s.depth_channel, 0);
    // The random generator starts from the same fixed state every time.
    EXPECT_EQ(front().engine.random.state, 875u);
}

// How the desktop opens a colour file: tervix starts in Custom Color RDS with it.
TEST_F(MainWindowTest, ColourFileFromTheCommandLineStartsCustomColorWithIt) {
    // The relative name is made absolute against the current folder, while the title keeps only
    // the file name. Using the file also switches the style to Custom Color.
    use_color_file("samples/sunset.klr");
    EXPECT_EQ(front().files[kColorFile].path,
              std::filesystem::current_path().string() + "/samples/sunset.klr");
    EXPECT_EQ(front().files[kColorFile].title, "sunset.klr");
    EXPECT_EQ(front().settings.output_style, engine::kCustomColor);
    for (int c = kBlackWhiteButton; c <= kDualImageButton; ++c)
        EXPECT_EQ(SendMessage(control(c), BM_GETCHECK, 0, 0), c == kCustomColorButton ? 1 : 0);
    // Custom Color enables the colour button, but the background button stays disabled.
    EXPECT_TRUE(IsWindowEnabled(control(kColorButton)));
    EXPECT_FALSE(IsWindowEnabled(control(kBackgroundButton)));
}

// In each option group the first item starts checked. The View items start greyed, while Browse
// does not.
TEST_F(MainWindowTest, MenuStartsWithTheFirstOptionsCheckedAndTheViewItemsGreyed) {
    for (int id :
         {kCmdDiverging, kCmdDisableFilter, kCmdMaximizeQuality, kCmdNoGuideDots, kCmdUseRed})
        EXPECT_TRUE(menu_state(id) & MF_CHECKED) << id;
    for (int id : {kCmdConverging, kCmdEnableFilter, kCmdMaximizeDepth, kCmdAddGuideDots,
                   kCmdUseGreen, kCmdUseBlue})
        EXPECT_FALSE(menu_state(id) & MF_CHECKED) << id;
    for (int id : {kCmdViewSource, kCmdViewDestination, kCmdViewBackground})
        EXPECT_TRUE(menu_state(id) & MF_GRAYED) << id;
    EXPECT_FALSE(menu_state(kCmdBrowse) & MF_GRAYED);
}

TEST_F(MainWindowTest, ControlsHaveTheirTextsAndPlaces) {
    char text[64];
    GetWindowText(control(kBlackWhiteButton), text, int(sizeof text));
    // The text is stored as given, so `&&` stays doubled and `&x` keeps its mnemonic mark.
    EXPECT_STREQ(text, "Black && White RDS");
    GetWindowText(control(kExitButton), text, int(sizeof text));
    EXPECT_STREQ(text, "E&xit");
    RECT r;
    GetWindowRect(control(kGenerateButton), &r);
    POINT p{r.left, r.top};
    // The position is converted to client coordinates, so the check does not depend on where the
    // window sits on the screen.
    ScreenToClient(main, &p);
    EXPECT_EQ(p.x, 379);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(r.right - r.left, 80);
    EXPECT_EQ(r.bottom - r.top, 26);
    EXPECT_EQ(GetDlgCtrlID(control(kPixelsPerInchField)), kCmdPixelsPerInch);
}

// A numeric field that holds the focus hands it to Exit when the window is deactivated. The status
// line switches to Exit's text at once, and reactivation focuses Exit.
TEST_F(MainWindowTest, DeactivationTakesTheFocusFromANumericFieldToExit) {
    click(kPatternWidthField);
    ASSERT_EQ(focused(), kPatternWidthField);
    EXPECT_EQ(front().status_index, 6);
    wt::Deactivate(main);
    EXPECT_EQ(front().status_index, kStatusExit);
    wt::Activate(main);
    EXPECT_EQ(focused(), kExitButton);

    // Any other control keeps the focus across a switch to another program.
    wt::KeyPress(VK_TAB);  // Exit -> Source File
    ASSERT_EQ(focused(), kSourceButton);
    wt::Deactivate(main);
    wt::Activate(main);
    EXPECT_EQ(focused(), kSourceButton);
    EXPECT_EQ(front().status_index, 1);
}

// Random Color is chosen and the focus moved to Generate before minimising, so the focus has to
// move away from a non-Exit control.
TEST_F(MainWindowTest, MinimisingGivesExitTheFocusAndTheClassTheStyleIcon) {
    click(kRandomColorButton);
    wt::KeyPress(VK_TAB);  // to Generate
    ShowWindow(main, SW_MINIMIZE);
    // The messages that minimising sends are handled before anything is checked.
    PumpPendingMessages();
    EXPECT_TRUE(IsIconic(main));
    EXPECT_EQ(front().focus_holder, control(kExitButton));
    EXPECT_EQ(front().status_index, kStatusExit);
    WNDCLASS wc;
    // The icon belongs to the window class, so it is read back through GetClassInfo. After Random
    // Color it is the style icon at index 1.
    ASSERT_TRUE(GetClassInfo(GetProgramInstance(), "TERVIX", &wc));
    EXPECT_EQ(wc.hIcon, front().style_icons[1]);
    ShowWindow(main, SW_RESTORE);
    wt::Activate(main);
    EXPECT_EQ(focused(), kExitButton);
}

TEST_F(MainWindowTest, CloseEndsTheLoop) {
    SendMessage(main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main));
    MSG msg;
    bool quit = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

}  // namespace frontend::testing
