// Static controls: word wrapping, the parent's colours, filled rectangles.
#include "controls_test_support.h"

namespace controls_test {

using namespace win;

namespace {

using StaticTest = ControlsTest;

// Scans rows y0 to y1-1 and columns 0 to width-1, and returns true at the first pixel that differs
// from the background. If none does, every pixel is read.
bool RowHasInk(HWND hwnd, int y0, int y1, int width, COLORREF background) {
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < width; ++x)
            if (wt::PixelAt(hwnd, x, y) != background) return true;
    return false;
}

TEST_F(StaticTest, LongTextWrapsOntoTheNextLineUnlessNoWordWrap) {
    const char* text = "Install will copy all TERVIX files into the following directory.";
    HWND wrapped = Make("static", text, SS_LEFT, 10, 10, 200, 60, 103);
    HWND single = Make("static", text, SS_LEFTNOWORDWRAP, 10, 100, 200, 60, 104);
    PumpPendingMessages();
    TEXTMETRIC tm;
    HDC dc = GetDC(wrapped);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    GetTextMetrics(dc, &tm);
    ReleaseDC(wrapped, dc);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Both the first and second text lines of the wrapped control have ink.
    EXPECT_TRUE(RowHasInk(wrapped, 0, tm.tmHeight, 200, face));
    EXPECT_TRUE(RowHasInk(wrapped, tm.tmHeight, 2 * tm.tmHeight, 200, face));
    // Without word wrap, the text stays on one line, so the second line is empty.
    EXPECT_FALSE(RowHasInk(single, tm.tmHeight, 2 * tm.tmHeight, 200, face));
    const std::vector<UINT>& types = recorder().ctlcolor_types;
    // Painting asked the parent for a colour with the static type.
    EXPECT_NE(std::find(types.begin(), types.end(), CTLCOLOR_STATIC), types.end());
    EXPECT_EQ(SendMessage(wrapped, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(StaticTest, ParentBrushAndRectangles) {
    // From now on the parent answers WM_CTLCOLOR with the window colour brush.
    recorder().ctlcolor_brush = GetSysColorBrush(COLOR_WINDOW);
    HWND label = Make("static", "", SS_LEFT, 10, 10, 50, 20, 1);
    HWND black = Make("static", "", SS_BLACKRECT, 100, 10, 20, 20, 2);
    HWND frame = Make("static", "", SS_BLACKFRAME, 150, 10, 20, 20, 3);
    PumpPendingMessages();
    EXPECT_EQ(wt::PixelAt(label, 25, 10), GetSysColor(COLOR_WINDOW));
    // SS_BLACKRECT fills with the window frame colour.
    EXPECT_EQ(wt::PixelAt(black, 10, 10), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(wt::PixelAt(frame, 0, 10), GetSysColor(COLOR_WINDOWFRAME));
    // The frame colours only the edge: x = 0 is framed and the middle is not.
    EXPECT_NE(wt::PixelAt(frame, 10, 10), GetSysColor(COLOR_WINDOWFRAME));
}

}  // namespace
}  // namespace controls_test
