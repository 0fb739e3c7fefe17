// Commands: the numeric fields, the style buttons, the Options menu and Generate's checks.
#include "frontend/commands.h"
#include "main_window_fixture.h"

namespace frontend::testing {

using namespace win;

// The cases share one window and run in order. A rejected entry shows the value left by an earlier
// case: for example, 3001 falls back to 60, and 9 after 3000 keeps 3000.
TEST_F(MainWindowTest, NumericFieldsKeepTheirLastGoodValue) {
    struct Case {
        int field;
        const char* typed;
        const char* shown;
        // A pointer to member lets one table check several int16_t settings.
        int16_t engine::Settings::*setting;
        int16_t value;
    };
    // By this table, pattern width takes 100 and 3000 but not 9 or 3001. Pixel density takes 99
    // but not 0 or 100, and pixels per inch takes 10 and 4000 but not 4001. Empty text and 65537
    // leave depth factor at 100, and 0100 is shown without its leading zero.
    const Case cases[] = {
        {kPatternWidthField, "3001", "60", &engine::Settings::pattern_width, 60},
        {kPatternWidthField, "0100", "100", &engine::Settings::pattern_width, 100},
        {kPatternWidthField, "3000", "3000", &engine::Settings::pattern_width, 3000},
        {kPatternWidthField, "9", "3000", &engine::Settings::pattern_width, 3000},
        {kPixelDensityField, "0", "50", &engine::Settings::pixel_density, 50},
        {kPixelDensityField, "99", "99", &engine::Settings::pixel_density, 99},
        {kPixelDensityField, "100", "99", &engine::Settings::pixel_density, 99},
        {kDepthFactorField, "100", "100", &engine::Settings::depth_factor, 100},
        {kDepthFactorField, "", "100", &engine::Settings::depth_factor, 100},
        {kDepthFactorField, "65537", "100", &engine::Settings::depth_factor, 100},
        {kPixelsPerInchField, "4000", "4000", &engine::Settings::pixels_per_inch, 4000},
        {kPixelsPerInchField, "4001", "4000", &engine::Settings::pixels_per_inch, 4000},
        {kPixelsPerInchField, "10", "10", &engine::Settings::pixels_per_inch, 10},
    };
    for (const Case& c : cases) {
        enter_number(c.field, c.typed);
        EXPECT_EQ(field_text(c.field), c.shown) << "typed " << c.typed;
        EXPECT_EQ(front().settings.*c.setting, c.value) << "typed " << c.typed;
    }
}

// Shift+Tab moves the focus without a click, so the selection comes from the focus change alone.
TEST_F(MainWindowTest, AFieldSelectsItsTextAndShowsItsRangeWhenFocused) {
    click(kBlackWhiteButton);
    wt::KeyPress(VK_TAB, true);  // back to Pattern Width
    ASSERT_EQ(focused(), kPatternWidthField);
    EXPECT_EQ(front().status_index, 6);
    // EM_GETSEL returns the selection start in the low word and its end in the high word. Here 0
    // to 2 covers the field's whole two-character text.
    const LRESULT selection = SendMessage(control(kPatternWidthField), EM_GETSEL, 0, 0);
    EXPECT_EQ(LOWORD(uintptr_t(selection)), 0);
    EXPECT_EQ(HIWORD(uintptr_t(selection)), 2);
}

// Random Color enables Create Color but not Color, moves the radio check, and shows
// style_icons[1].
TEST_F(MainWindowTest, StyleButtonsSetTheStyleAndTheWindowFollows) {
    click(kRandomColorButton);
    EXPECT_EQ(front().settings.output_style, engine::kRandomColor);
    EXPECT_EQ(front().status_index, 11);
    EXPECT_EQ(focused(), kRandomColorButton);
    EXPECT_TRUE(IsWindowEnabled(control(kCreateColorButton)));
    EXPECT_FALSE(IsWindowEnabled(control(kColorButton)));
    EXPECT_EQ(SendMessage(control(kRandomColorButton), BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(control(kBlackWhiteButton), BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(front().current_icon, front().style_icons[1]);

    // Custom Color enables both colour buttons, while Background stays disabled.
    click(kCustomColorButton);
    EXPECT_TRUE(IsWindowEnabled(control(kColorButton)));
    EXPECT_TRUE(IsWindowEnabled(control(kCreateColorButton)));
    EXPECT_FALSE(IsWindowEnabled(control(kBackgroundButton)));
}

// A colour file is set as well, so the disabled Color button shows that Dual Image disables it
// regardless of a chosen file.
TEST_F(MainWindowTest, DualImageUsesTheBackgroundAndGreysPatternFields) {
    front().files[kBackgroundFile] = {"/tmp/back.bmp", "back.bmp", 0};
    front().files[kColorFile] = {"/tmp/colors.klr", "colors.klr", 0};
    click(kDualImageButton);
    EXPECT_EQ(front().settings.output_style, engine::kDualImage);
    EXPECT_EQ(front().status_index, 13);
    EXPECT_TRUE(IsWindowEnabled(control(kBackgroundButton)));
    EXPECT_FALSE(IsWindowEnabled(control(kColorButton)));
    EXPECT_FALSE(IsWindowEnabled(control(kCreateColorButton)));
    // Only the first two entries of field_active go inactive in Dual Image.
    EXPECT_FALSE(front().field_active[0]);
    EXPECT_FALSE(front().field_active[1]);
    EXPECT_TRUE(front().field_active[2]);
    EXPECT_TRUE(front().field_active[3]);
    // View Background is available only in Dual Image; going back to Black/White greys it again
    // and enables all four fields.
    EXPECT_FALSE(menu_state(kCmdViewBackground) & MF_GRAYED);
    EXPECT_EQ(front().current_icon, front().style_icons[3]);

    click(kBlackWhiteButton);
    for (bool active : front().field_active) EXPECT_TRUE(active);
    EXPECT_TRUE(menu_state(kCmdViewBackground) & MF_GRAYED);
    EXPECT_FALSE(IsWindowEnabled(control(kBackgroundButton)));
}

// Each command must set its value, check its own item and uncheck the other item of its group. The
// order matters: Use Green unchecks the Use Blue item set by the case before it, and Diverging
// undoes the first case.
TEST_F(MainWindowTest, OptionsMenuMovesTheCheckMarkWithinItsGroup) {
    struct Case {
        int id;
        int other;
        int16_t engine::Settings::*option;
        int16_t value;
    };
    const Case cases[] = {
        {kCmdConverging, kCmdDiverging, &engine::Settings::converging, 1},
        {kCmdEnableFilter, kCmdDisableFilter, &engine::Settings::filter, 1},
        {kCmdMaximizeDepth, kCmdMaximizeQuality, &engine::Settings::maximize_depth, 1},
        {kCmdAddGuideDots, kCmdNoGuideDots, &engine::Settings::guide_dots, 1},
        {kCmdUseBlue, kCmdUseRed, &engine::Settings::depth_channel, 2},
        {kCmdUseGreen, kCmdUseBlue, &engine::Settings::depth_channel, 1},
        {kCmdDiverging, kCmdConverging, &engine::Settings::converging, 0},
    };
    for (const Case& c : cases) {
        // A menu choice arrives as WM_COMMAND with the item id and a zero lParam.
        SendMessage(main, WM_COMMAND, WPARAM(c.id), 0);
        EXPECT_EQ(front().settings.*c.option, c.value) << c.id;
        EXPECT_TRUE(menu_state(c.id) & MF_CHECKED) << c.id;
        EXPECT_FALSE(menu_state(c.other) & MF_CHECKED) << c.id;
    }
}

// generate_check needs no window; it reads a FrontState and returns an empty message when Generate
// may go ahead.
TEST(GenerateCheck, PathsMustDifferAndTypesMatch) {
    struct Case {
        const char *source, *destination, *background;
        int16_t style;
        const char* message;
    };
    const char* const differ = "Source, Destination, and Background files must be different";
    const char* const like_source = "Destination file must be same type as Source.";
    const char* const like_background = "Destination file must be same type as Background.";
    // Empty paths count as equal, so nothing chosen fails the difference check. /a.bmp and /A.bmp
    // count as different files. In Dual Image the destination's type is matched against the
    // background, not the source.
    const Case cases[] = {
        {"", "", "", engine::kBlackWhite, differ},
        {"/a.bmp", "", "", engine::kBlackWhite, differ},
        {"/a.bmp", "/a.bmp", "", engine::kBlackWhite, differ},
        {"/a.bmp", "/A.bmp", "", engine::kBlackWhite, ""},
        {"/a.bmp", "/b.TGA", "", engine::kBlackWhite, like_source},
        {"/a.bmp", "/b.tga", "", engine::kCustomColor, like_source},
        {"/a.tga", "/b.tga", "", engine::kRandomColor, ""},
        {"/a.bmp", "/b.tga", "/c.tga", engine::kDualImage, ""},
        {"/a.tga", "/b.tga", "/c.bmp", engine::kDualImage, like_background},
    };
    for (const Case& c : cases) {
        FrontState state;
        state.settings.output_style = c.style;
        state.files[kSourceFile].path = c.source;
        state.files[kDestinationFile].path = c.destination;
        state.files[kBackgroundFile].path = c.background;
        EXPECT_EQ(generate_check(state), c.message) << c.source << " " << c.destination;
    }
}

// Typing g with nothing chosen runs Generate, which shows the difference message under the TERVIX
// caption.
TEST_F(MainWindowTest, GenerateWithNothingChosenSaysSoAndGivesTheFocusBack) {
    wt::TypeText("g");
    EXPECT_NE(wt::TakeMessageBoxLog().find(
                  "TERVIX\nSource, Destination, and Background files must be different"),
              std::string::npos);
    // After the message box closes, the Generate button has the focus, and the status shows
    // kStatusGenerate.
    EXPECT_EQ(focused(), kGenerateButton);
    EXPECT_EQ(front().status_index, kStatusGenerate);
}

}  // namespace frontend::testing
