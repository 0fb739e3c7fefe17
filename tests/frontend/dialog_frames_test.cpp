// The sunken border and the etched caption frame, pixel by pixel on a window of the test's own.
#include "dialogs/dialog_frames.h"
#include "main_window_fixture.h"

namespace frontend::testing {

using namespace win;

namespace {

// Expected colours: the border's shadow and light lines, and kFace, the COLOR_BTNFACE background
// painted by the test class's brush.
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);

class FramesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        WNDCLASS wc;
        // SetUp runs once per test in one process, so the class is registered only when it is not
        // known yet.
        if (!GetClassInfo(nullptr, "FramesTest", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = DefWindowProc;
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            wc.lpszClassName = "FramesTest";
            RegisterClass(&wc);
        }
        // UpdateWindow paints the face background before anything is drawn over it.
        window = CreateWindow("FramesTest", "frames", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
        UpdateWindow(window);
    }
    void TearDown() override {
        DestroyWindow(window);
        MainWindowTest::TearDown();
    }
    COLORREF at(int x, int y) const { return wt::PixelAt(window, x, y); }
    HWND window = nullptr;
};

}  // namespace

TEST_F(FramesTest, SunkenBorderLiesOutsideTheControl) {
    // A control of 100 x 20 pixels at (50, 40) in the window.
    HWND control = CreateWindow("static", "", WS_CHILD | WS_VISIBLE, 50, 40, 100, 20, window,
                                nullptr, nullptr, nullptr);
    UpdateWindow(window);
    RECT r;
    // GetWindowRect gives screen coordinates. The pixels checked below are window coordinates, so
    // the border lands around the control as placed in the window.
    GetWindowRect(control, &r);
    dialogs::draw_sunken_border(window, r);
    struct Expected {
        int x, y;
        COLORREF color;
    };
    // The control covers x 50 to 149 and y 40 to 59. The shadow runs along column 48 (y 38 to 60)
    // and row 38 (x 48 to 149); the light runs along column 150 and row 60 from x 49. Pixels at x
    // 47 and 151 and at y 37 and 61 stay face-coloured.
    const Expected cases[] = {
        {48, 60, kShadow}, {48, 39, kShadow}, {48, 38, kShadow}, {149, 38, kShadow},
        {150, 38, kLight}, {150, 60, kLight}, {49, 60, kLight},  {100, 60, kLight},
        {47, 50, kFace},   {48, 61, kFace},   {151, 50, kFace},  {100, 37, kFace},
        {49, 39, kFace},  // the pixel row and column between border and control stay untouched
    };
    for (const Expected& e : cases) EXPECT_EQ(at(e.x, e.y), e.color) << e.x << ", " << e.y;
}

TEST_F(FramesTest, CaptionFrameWritesItsCaptionOnTheTopEdge) {
    HDC hdc = GetDC(window);
    SetBkColor(hdc, RGB(1, 2, 3));
    const HGDIOBJ font_before = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    dialogs::draw_caption_frame(hdc, RECT{10, 50, 200, 150}, "Frame", front().label_font);
    // SetBkColor and SelectObject each return the previous value, so getting RGB(1, 2, 3) and the
    // stock font back shows the call restored both.
    EXPECT_EQ(SetBkColor(hdc, RGB(1, 2, 3)), RGB(1, 2, 3));  // the context is left as it was
    EXPECT_EQ(SelectObject(hdc, font_before), GetStockObject(DEFAULT_GUI_FONT));
    ReleaseDC(window, hdc);

    SIZE caption{};
    // The caption is measured with the same label font to find where the top line must stop.
    HDC measure = GetDC(window);
    SelectObject(measure, front().label_font);
    GetTextExtentPoint(measure, "Frame", 5, &caption);
    ReleaseDC(window, measure);

    // Each edge is a shadow line with a light line one pixel to its right or below it, at x 10 and
    // 200 and at y 150.
    EXPECT_EQ(at(10, 100), kShadow);
    EXPECT_EQ(at(11, 100), kLight);
    EXPECT_EQ(at(200, 100), kShadow);
    EXPECT_EQ(at(201, 100), kLight);
    EXPECT_EQ(at(100, 150), kShadow);
    EXPECT_EQ(at(100, 151), kLight);
    EXPECT_EQ(at(19, 50), kShadow);  // the top line up to the caption at (20, 44)
    EXPECT_EQ(at(19, 51), kLight);
    // No shadow may appear under the caption. The top line resumes by x = 21 + caption width.
    for (int x = 20; x < 20 + caption.cx; ++x) EXPECT_NE(at(x, 50), kShadow) << x;
    EXPECT_EQ(at(21 + caption.cx, 50), kShadow);
    EXPECT_TRUE(has_color_in(window, RECT{20, 44, 20 + caption.cx, 44 + caption.cy}, RGB(0, 0, 0)));
    // No text is drawn left of the caption, above the top line.
    EXPECT_FALSE(has_color_in(window, RECT{12, 40, 19, 49}, RGB(0, 0, 0)));
}

}  // namespace frontend::testing
