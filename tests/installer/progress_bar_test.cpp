// The progress bar: its arithmetic and its pixels.
#include <gtest/gtest.h>

#include "installer/progress_bar.h"
#include "platform/user/testing.h"

namespace installer {
namespace {

using namespace win;

// The layout is asked for an inner width of 198, and split is width * position / range + 1. For
// example, 7/3 gives 594 / 7 = 84, plus 1 is 85, with label 42%. A zero range is empty at position
// 0 and full at any other position, and a position beyond the range clamps to a full 199.
TEST(ProgressBarLayout, PercentAndSplit) {
    struct Case {
        WORD range, position;
        int split;
        const char* label;
    };
    for (const Case& c :
         {Case{100, 0, 1, "  0%"}, Case{0, 0, 1, "  0%"}, Case{0, 5, 199, "100%"},
          Case{7, 3, 85, " 42%"}, Case{10, 20, 199, "100%"}, Case{100, 50, 100, " 50%"}}) {
        const BarLayout layout = lay_out_progress_bar(c.range, c.position, 198);
        EXPECT_EQ(layout.split, c.split) << c.range << "/" << c.position;
        EXPECT_STREQ(layout.label.data(), c.label) << c.range << "/" << c.position;
    }
}

class ProgressBarTest : public ::testing::Test {
protected:
    HWND parent = nullptr, bar = nullptr;
    // The parent is a visible popup so the bar gets painted; the pump lets painting finish before
    // any pixel is read.
    void SetUp() override {
        win::testing::StartHeadless();
        ASSERT_TRUE(
            register_progress_bar_class(GetProgramInstance(), GetSysColorBrush(COLOR_BTNFACE)));
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        wc.lpszClassName = "barTestParent";
        RegisterClass(&wc);
        parent = CreateWindow("barTestParent", "bar", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100,
                              nullptr, nullptr, nullptr, nullptr);
        bar = CreateWindow(kProgressBarClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 40, parent,
                           reinterpret_cast<HMENU>(401), nullptr, nullptr);
        PumpPendingMessages();
    }
    // The colour mode is global, so the monochrome test's setting is undone here for the tests
    // after it.
    void TearDown() override {
        DestroyWindow(parent);
        set_progress_bar_colors(false);
    }
    // How many pixels of a row inside the bar have the colour.
    int Count(int y, int from, int to, COLORREF color) {
        int n = 0;
        for (int x = from; x < to; ++x) n += win::testing::PixelAt(bar, x, y) == color;
        return n;
    }
};

TEST_F(ProgressBarTest, NewBarIsEmptyWithAFrameAndAdvancesFill) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW);
    // A new bar has a range of 100 and shows a black frame at its corners, (0,0) and (199,39) of
    // the 200 by 40 window.
    EXPECT_EQ(GetWindowWord(bar, kBarRangeWord), 100);
    EXPECT_EQ(win::testing::PixelAt(bar, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(win::testing::PixelAt(bar, 199, 39), RGB(0, 0, 0));
    EXPECT_EQ(Count(2, 1, 199, face), 198);  // row 2 lies above the label

    SendMessage(bar, kBarSetRange, 7, 0);
    for (int i = 0; i < 3; ++i) SendMessage(bar, kBarAdvance, 1, 0);
    EXPECT_EQ(GetWindowWord(bar, kBarPositionWord), 3);
    // The inner right edge is 199: split at 199 * 3 / 7 + 1 = 86.
    EXPECT_EQ(Count(2, 1, 86, shadow), 85);
    EXPECT_EQ(Count(2, 86, 199, face), 113);
    // The label shows in the fill colour over the empty part...
    int label_pixels = 0;
    for (int y = 4; y < 36; ++y) label_pixels += Count(y, 86, 199, shadow);
    EXPECT_GT(label_pixels, 0);
    // ...and in the empty colour over the filled part.
    SendMessage(bar, kBarSetPosition, 6, 0);
    label_pixels = 0;
    for (int y = 4; y < 36; ++y) label_pixels += Count(y, 1, 170, face);
    EXPECT_GT(label_pixels, 0);

    // The position is stored as sent even past the range, and a later range change leaves it as it
    // is.
    SendMessage(bar, kBarSetPosition, 50, 0);  // beyond the range: a full bar
    EXPECT_EQ(GetWindowWord(bar, kBarPositionWord), 50);
    EXPECT_EQ(Count(2, 1, 199, shadow), 198);
    SendMessage(bar, kBarSetRange, 100, 0);  // the position stays
    EXPECT_EQ(GetWindowWord(bar, kBarPositionWord), 50);
}

// Monochrome uses black for the fill and white for the empty part. At 50 of 100 the split is 199 *
// 50 / 100 + 1 = 100, so 99 pixels fall on each side of it.
TEST_F(ProgressBarTest, MonochromeColours) {
    set_progress_bar_colors(true);
    SendMessage(bar, kBarSetPosition, 50, 0);
    EXPECT_EQ(Count(2, 1, 100, RGB(0, 0, 0)), 99);
    EXPECT_EQ(Count(2, 100, 199, RGB(255, 255, 255)), 99);
}

}  // namespace
}  // namespace installer
