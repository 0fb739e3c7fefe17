// The main window's drawing: 3-D lines, labels, status line, progress bar and style icon.
#include "frontend/window_drawing.h"
#include "main_window_fixture.h"

namespace frontend::testing {

using namespace win;

namespace {
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

RECT label_rect(int field) {
    const POINT p = kLabelPositions[size_t(field_index(field))];
    return {p.x, p.y, p.x + 110, p.y + 14};
}
}  // namespace

TEST_F(MainWindowTest, PanelBoxesAndFramesAreDrawnInTheThreeDColours) {
    EXPECT_EQ(pixel(6, 100), kLight);     // raised panel, left
    EXPECT_EQ(pixel(362, 100), kShadow);  // raised panel, right
    EXPECT_EQ(pixel(100, 376), kShadow);  // raised panel, bottom
    EXPECT_EQ(pixel(171, 30), kShadow);   // source box, left
    EXPECT_EQ(pixel(348, 30), kLight);    // source box, right
    EXPECT_EQ(pixel(200, 30), kFace);     // source box, inside
    EXPECT_EQ(pixel(307, 150), kShadow);  // Pattern Width frame, left
    EXPECT_EQ(pixel(20, 300), kShadow);   // style group, outer
    EXPECT_EQ(pixel(21, 300), kLight);    // style group, inner
    EXPECT_EQ(pixel(271, 300), kShadow);  // style icon frame, 4 pixels wide
    EXPECT_EQ(pixel(273, 300), kShadow);
    EXPECT_EQ(pixel(275, 292), kBlack);  // the Black & White icon
    RECT c;
    GetClientRect(main, &c);
    EXPECT_EQ(pixel(100, c.bottom - 26), kBlack);  // separator
    EXPECT_EQ(pixel(100, c.bottom - 25), kLight);
    EXPECT_EQ(pixel(5, c.bottom - 10), kShadow);  // status frame, left
    EXPECT_EQ(pixel(c.right - 6, c.bottom - 10), kLight);
}

TEST_F(MainWindowTest, StatusLineShowsTextAndIndexZeroOnlyClears) {
    RECT c;
    GetClientRect(main, &c);
    const RECT status{c.left + 6, c.bottom - 21, c.right - 6, c.bottom - 3};
    EXPECT_TRUE(has_color_in(main, status, kBlack));
    draw_status_line(0);
    EXPECT_FALSE(has_color_in(main, status, kBlack));
    EXPECT_EQ(front().status_index, kStatusExit);
    // The next activation shows the kept text again.
    wt::Deactivate(main);
    wt::Activate(main);
    EXPECT_TRUE(has_color_in(main, status, kBlack));
}

TEST_F(MainWindowTest, ProgressBarGrowsToItsRightEdge) {
    RECT c;
    GetClientRect(main, &c);
    const int y = c.bottom - 12;
    clear_status_area();
    show_progress(0, 1000);
    show_progress(1, 1000);
    EXPECT_EQ(pixel(6, y), kFace);  // w = 0: nothing drawn
    show_progress(2, 1000);         // w = 1: right edge 8
    EXPECT_EQ(pixel(6, y), kBlack);
    EXPECT_EQ(pixel(7, y), kBlack);
    EXPECT_EQ(pixel(8, y), kFace);

    clear_status_area();
    show_progress(0, 1);  // a one-line image: the full bar, right edge 459
    EXPECT_EQ(pixel(6, y), kBlack);
    EXPECT_EQ(pixel(100, y), kShadow);
    EXPECT_EQ(pixel(458, y), kBlack);
    EXPECT_EQ(pixel(459, y), kFace);
    EXPECT_EQ(pixel(100, c.bottom - 21), kBlack);
    EXPECT_EQ(pixel(100, c.bottom - 4), kBlack);
    EXPECT_EQ(pixel(100, c.bottom - 3), kLight);  // the frame below stays

    // The largest image: 8191 lines, no overflow and the last line fills the bar.
    clear_status_area();
    show_progress(8190, 8191);
    EXPECT_EQ(pixel(458, y), kBlack);
}

TEST_F(MainWindowTest, LabelsOfInactiveFieldsAreGrey) {
    for (int f = kPatternWidthField; f <= kPixelsPerInchField; ++f)
        EXPECT_TRUE(has_color_in(main, label_rect(f), kBlack)) << f;
    click(kDualImageButton);
    for (int f : {kPatternWidthField, kPixelDensityField}) {
        EXPECT_FALSE(has_color_in(main, label_rect(f), kBlack)) << f;
        EXPECT_TRUE(has_color_in(main, label_rect(f), kShadow)) << f;
    }
    EXPECT_TRUE(has_color_in(main, label_rect(kDepthFactorField), kBlack));
    EXPECT_EQ(pixel(275, 292), RGB(0, 0, 255));  // the picture icon's sky
    click(kBlackWhiteButton);
    EXPECT_TRUE(has_color_in(main, label_rect(kPatternWidthField), kBlack));
}

TEST_F(MainWindowTest, ColourBoxShowsItsTitleOnlyInCustomColor) {
    front().files[kColorFile] = {"/tmp/c.klr", "c.klr", 0};
    const RECT box = kFileBoxes[kColorFile];
    const RECT inside{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    click(kCustomColorButton);
    EXPECT_TRUE(has_color_in(main, inside, kBlack));
    click(kBlackWhiteButton);
    EXPECT_FALSE(has_color_in(main, inside, kBlack));
    // A full repaint shows every title again.
    InvalidateRect(main, nullptr, TRUE);
    UpdateWindow(main);
    EXPECT_TRUE(has_color_in(main, inside, kBlack));
}

TEST_F(MainWindowTest, LongFileTitlesStayInsideTheirBox) {
    front().files[kDestinationFile] = {"/tmp/x", std::string(200, 'W'), 0};
    InvalidateRect(main, nullptr, TRUE);
    UpdateWindow(main);
    const RECT box = kFileBoxes[kDestinationFile];
    const RECT inside{box.left + 2, box.top + 2, box.right - 1, box.bottom - 1};
    EXPECT_TRUE(has_color_in(main, inside, kBlack));
    EXPECT_FALSE(has_color_in(main, {box.right + 1, box.top, 378, box.bottom}, kBlack));
    EXPECT_EQ(pixel(box.right, box.top + 10), kLight);  // the frame is left alone
}

}  // namespace frontend::testing
