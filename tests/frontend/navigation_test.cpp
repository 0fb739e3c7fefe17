// Keyboard navigation: the Tab, Shift+Tab and arrow tables, and the letter keys.
#include "frontend/keyboard_navigation.h"
#include "main_window_fixture.h"

namespace frontend::testing {

using namespace win;

namespace {

// The state of the window for an output style: enabled buttons and active fields as the style
// update leaves them.
NavigationState state_for(int16_t style) {
    // The window starts with every button enabled and every field active. The rules below then
    // switch off only what this output style has no use for.
    NavigationState s;
    s.enabled.fill(true);
    s.field_active.fill(true);
    s.output_style = style;
    // Background File is enabled only in Dual Image, and Color File only in Custom Color. Create
    // Color is enabled in both Random Color and Custom Color.
    s.enabled[kBackgroundButton] = style == engine::kDualImage;
    s.enabled[kColorButton] = style == engine::kCustomColor;
    s.enabled[kCreateColorButton] = style == engine::kRandomColor || style == engine::kCustomColor;
    // Slots 0 and 1 are Pattern Width and Pixel Density, as the Dual Image cycles below show by
    // leaving them out.
    if (style == engine::kDualImage) s.field_active[0] = s.field_active[1] = false;
    return s;
}

// Collects the controls Tab reaches from `from`, with `from` listed first and not repeated at the
// end. The walk stops at a dead end (-1), or when it comes back to the start.
std::vector<int> tab_cycle(int from, bool backward, const NavigationState& state) {
    std::vector<int> visited{from};
    bool beep = false;
    // The bound of kControlCount steps ends the walk even if the table loops without ever
    // returning to the start.
    for (int i = 0; i < kControlCount; ++i) {
        from = tab_target(from, backward, state, &beep);
        if (from < 0 || from == visited.front()) break;
        visited.push_back(from);
    }
    return visited;
}

}  // namespace

// Each case lists the full round from Exit. For example, Black & White forward skips Color, Create
// Color and Background, because state_for disables all three.
TEST(TabTables, ForwardAndBackwardCyclesPerStyle) {
    struct Case {
        int16_t style;
        bool backward;
        std::vector<int> cycle;
    };
    const Case cases[] = {
        {engine::kBlackWhite,
         false,
         {kExitButton, kSourceButton, kDestinationButton, kPatternWidthField, kPixelDensityField,
          kDepthFactorField, kPixelsPerInchField, kBlackWhiteButton, kGenerateButton}},
        {engine::kCustomColor,
         false,
         {kExitButton, kSourceButton, kDestinationButton, kColorButton, kCreateColorButton,
          kPatternWidthField, kPixelDensityField, kDepthFactorField, kPixelsPerInchField,
          kCustomColorButton, kGenerateButton}},
        {engine::kDualImage,
         false,
         {kExitButton, kSourceButton, kDestinationButton, kBackgroundButton, kDepthFactorField,
          kPixelsPerInchField, kDualImageButton, kGenerateButton}},
        // Backward from a style button goes to Pattern Width first, then Pixel Density.
        {engine::kRandomColor,
         true,
         {kExitButton, kGenerateButton, kRandomColorButton, kPatternWidthField, kCreateColorButton,
          kDestinationButton, kSourceButton}},
        {engine::kDualImage,
         true,
         {kExitButton, kGenerateButton, kDualImageButton, kPixelsPerInchField, kDepthFactorField,
          kBackgroundButton, kDestinationButton, kSourceButton}},
    };
    // Every case starts at Exit, and the failure message names the style and the direction.
    for (const Case& c : cases)
        EXPECT_EQ(tab_cycle(kExitButton, c.backward, state_for(c.style)), c.cycle)
            << "style " << c.style << (c.backward ? " backward" : " forward");
}

// tab_target returns -1 at a dead end. Backward dead ends set the beep flag; forward ones clear
// it.
TEST(TabTables, DeadEndsBeepBackwardAndStayForward) {
    NavigationState s = state_for(engine::kBlackWhite);
    bool beep = false;
    // Shift+Tab from Pattern Width in Black & White goes to Destination File.
    EXPECT_EQ(tab_target(kPatternWidthField, true, s, &beep), kDestinationButton);
    // With Destination disabled, the backward step from Pattern Width has no target.
    s.enabled[kDestinationButton] = false;
    EXPECT_EQ(tab_target(kPatternWidthField, true, s, &beep), -1);
    EXPECT_TRUE(beep);
    // An inactive field: no move forward, a beep backward.
    s.field_active[field_index(kPixelsPerInchField)] = false;
    // beep is still true from the line above, so this check passing shows that tab_target itself
    // writes false for a forward dead end.
    EXPECT_EQ(tab_target(kPixelsPerInchField, false, s, &beep), -1);
    EXPECT_FALSE(beep);
    EXPECT_EQ(tab_target(kPixelsPerInchField, true, s, &beep), -1);
    EXPECT_TRUE(beep);
    // Depth Factor backward with Pixel Density and Pattern Width inactive, no background: beep.
    s = state_for(engine::kBlackWhite);
    s.field_active[0] = s.field_active[1] = false;
    EXPECT_EQ(tab_target(kDepthFactorField, true, s, &beep), -1);
    EXPECT_TRUE(beep);
}

// In Black & White no style button is disabled, so true steps Black & White, Random, Custom, Dual
// and wraps back to Black & White. false walks the same ring the other way.
TEST(ArrowTable, StepsThroughTheStylesAndWraps) {
    NavigationState s = state_for(engine::kBlackWhite);
    EXPECT_EQ(arrow_target(kBlackWhiteButton, true, s), kRandomColorButton);
    EXPECT_EQ(arrow_target(kRandomColorButton, true, s), kCustomColorButton);
    EXPECT_EQ(arrow_target(kCustomColorButton, true, s), kDualImageButton);
    EXPECT_EQ(arrow_target(kDualImageButton, true, s), kBlackWhiteButton);
    EXPECT_EQ(arrow_target(kBlackWhiteButton, false, s), kDualImageButton);
    EXPECT_EQ(arrow_target(kDualImageButton, false, s), kCustomColorButton);
    EXPECT_EQ(arrow_target(kRandomColorButton, false, s), kBlackWhiteButton);
    // A disabled style button is skipped in both directions. So Custom forward lands on Black &
    // White, and Black & White backward lands on Custom.
    s.enabled[kDualImageButton] = false;
    EXPECT_EQ(arrow_target(kCustomColorButton, true, s), kBlackWhiteButton);
    EXPECT_EQ(arrow_target(kBlackWhiteButton, false, s), kCustomColorButton);
}

// The result is a command id, or 0 for a table letter that does nothing in this style, such as 'c'
// outside Custom Color. Keys not in the table give -1. Upper and lower case map alike.
TEST(LetterTable, SevenLettersInEitherCase) {
    EXPECT_EQ(letter_command('g', engine::kBlackWhite), kCmdGenerate);
    EXPECT_EQ(letter_command('X', engine::kBlackWhite), kCmdExit);
    // 'b' gives Background File even in Black & White, where its button is disabled.
    EXPECT_EQ(letter_command('b', engine::kBlackWhite), kCmdBackgroundFile);
    EXPECT_EQ(letter_command('c', engine::kBlackWhite), 0);
    EXPECT_EQ(letter_command('C', engine::kCustomColor), kCmdColorFile);
    EXPECT_EQ(letter_command('7', engine::kBlackWhite), -1);
    EXPECT_EQ(letter_command('a', engine::kBlackWhite), -1);
}

// Focus starts on Exit. The nine presses below repeat the Black & White forward cycle and end back
// on Exit.
TEST_F(MainWindowTest, TabFromExitReachesSourceFileWithItsStatusText) {
    wt::KeyPress(VK_TAB);
    EXPECT_EQ(focused(), kSourceButton);
    EXPECT_EQ(front().status_index, 1);
    wt::KeyPress(VK_TAB, true);
    EXPECT_EQ(focused(), kExitButton);
    EXPECT_EQ(front().status_index, kStatusExit);
    // The whole forward cycle with real keys.
    const int expected[] = {kSourceButton,      kDestinationButton, kPatternWidthField,
                            kPixelDensityField, kDepthFactorField,  kPixelsPerInchField,
                            kBlackWhiteButton,  kGenerateButton,    kExitButton};
    for (int c : expected) {
        wt::KeyPress(VK_TAB);
        EXPECT_EQ(focused(), c);
        EXPECT_EQ(front().status_index, status_of(c));
        // The window's own focus record must follow the real focus at every step.
        EXPECT_EQ(front().focus_holder, control(c));
    }
}

TEST_F(MainWindowTest, ArrowsMoveBetweenStyleButtonsWithoutChoosing) {
    click(kRandomColorButton);
    ASSERT_EQ(front().settings.output_style, engine::kRandomColor);
    // Down only moves the focus: the style stays Random Color until Space chooses the focused
    // button.
    wt::KeyPress(VK_DOWN);
    EXPECT_EQ(focused(), kCustomColorButton);
    EXPECT_EQ(front().status_index, 12);
    EXPECT_EQ(front().settings.output_style, engine::kRandomColor);
    wt::KeyPress(VK_SPACE);
    EXPECT_EQ(front().settings.output_style, engine::kCustomColor);
    // Arrows in a field are the field's own.
    click(kPatternWidthField);
    wt::KeyPress(VK_LEFT);
    EXPECT_EQ(focused(), kPatternWidthField);
}

TEST_F(MainWindowTest, LettersInAFieldAreCommandsDigitsAreText) {
    click(kPatternWidthField);
    // Selecting the whole text makes the typed digits replace it.
    SendMessage(control(kPatternWidthField), EM_SETSEL, 0, -1);
    wt::TypeText("1c2");  // c means nothing in Black & White RDS
    // The 'c' is taken as a letter command and never reaches the field, so only "12" is left.
    EXPECT_EQ(field_text(kPatternWidthField), "12");
    EXPECT_EQ(focused(), kPatternWidthField);
    wt::TypeText("x");  // Exit
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(MainWindowTest, LetterCOpensTheColourChooserOnlyInCustomColor) {
    // A chooser that gets no input ends as Escape would; its status text shows it was opened.
    wt::TypeText("c");
    // In Black & White 'c' opens nothing, so the status text stays Exit's.
    EXPECT_EQ(front().status_index, kStatusExit);
    click(kCustomColorButton);
    wt::TypeText("c");
    EXPECT_EQ(front().status_index, 4);
    // After the chooser closes, focus returns to the button that had it.
    EXPECT_EQ(focused(), kCustomColorButton);
    wt::TypeText("B");  // works although the Background File button is disabled
    EXPECT_EQ(front().status_index, 3);
}

TEST_F(MainWindowTest, OptionsMenuWorksFromTheKeyboard) {
    wt::KeyPress('O', false, false, true);  // Alt+O opens Options
    wt::KeyPress('C');                      // &Converging...
    // Choosing the item sets the setting and its check mark, and focus goes back to Exit.
    EXPECT_EQ(front().settings.converging, 1);
    EXPECT_TRUE(menu_state(kCmdConverging) & MF_CHECKED);
    EXPECT_EQ(focused(), kExitButton);
}

TEST_F(MainWindowTest, ClicksIntoInactiveFieldsAreIgnored) {
    click(kDualImageButton);
    // Dual Image makes Pattern Width inactive. A click on it changes nothing, while the
    // still-active Depth Factor takes the focus.
    ASSERT_FALSE(front().field_active[0]);
    click(kPatternWidthField);
    EXPECT_EQ(focused(), kDualImageButton);
    click(kDepthFactorField);
    EXPECT_EQ(focused(), kDepthFactorField);
}

}  // namespace frontend::testing
