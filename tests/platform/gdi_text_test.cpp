// Text: font sizes, opaque cells, ink, clipped/opaque ExtTextOut, DrawText layout and mnemonics.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_test_canvas.h"

namespace win {
namespace {

// Colours are compared in the 0xRRGGBB form that the canvas pixels hold, so a background set as
// RGB(192, 192, 192) reads back as kGrey and a text colour of RGB(0, 0, 255) reads back as kBlue.
constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0xC0C0C0, kBlue = 0x0000FF;

using gdi_test::Canvas;

// Asks CreateFontIndirect for a face by requested height and weight; the caller selects the font,
// restores the old one and then deletes it.
HFONT sans(int height, int weight = FW_NORMAL) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return CreateFontIndirect(&lf);
}

TEST(GdiText, FontHeightsFollowTheRequest) {
    Canvas c(10, 10);
    // Each case gives a requested height, a weight and the cell height GetTextMetrics must report.
    // Zero means the default of 13. A positive value is the cell itself. A negative value is a
    // character height, so -11 gives a 13-pixel cell. A request below the smallest size, such as
    // 4, also gives 13.
    struct Case {
        int height, weight, cell;
    } cases[] = {
        {0, FW_NORMAL, 13},    // default
        {14, FW_BOLD, 14},     // cell height
        {-11, FW_NORMAL, 13},  // character height 11 has a 13-pixel cell
        {4, 500, 13},          // below the smallest size
        {20, FW_NORMAL, 20},
    };
    // The old font is selected back before DeleteObject, so the DC never holds a font that has
    // been deleted.
    for (const Case& k : cases) {
        HFONT font = sans(k.height, k.weight);
        ASSERT_NE(font, nullptr);
        HGDIOBJ old = SelectObject(c.dc, font);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
        EXPECT_EQ(tm.tmHeight, k.cell) << k.height;
        // Ascent plus descent must fill the cell exactly, and the high word of GetTextExtent (the
        // height) must equal the cell too.
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        EXPECT_GT(tm.tmAveCharWidth, 3);
        EXPECT_EQ(HIWORD(GetTextExtent(c.dc, "Wx", 2)), k.cell);
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
}

TEST(GdiText, BoldIsWiderAndWidthsAdd) {
    Canvas c(10, 10);
    HFONT regular = sans(14), bold = sans(14, FW_BOLD);
    HGDIOBJ old = SelectObject(c.dc, regular);
    // GetTextExtent packs the width into the low word. "Pattern" (7 characters) plus " Width" (6
    // characters) must measure exactly the 13-character whole, so widths add with nothing between
    // the pieces.
    int plain = LOWORD(GetTextExtent(c.dc, "Pattern Width", 13));
    int a = LOWORD(GetTextExtent(c.dc, "Pattern", 7)), b = LOWORD(GetTextExtent(c.dc, " Width", 6));
    EXPECT_EQ(plain, a + b);
    SelectObject(c.dc, bold);
    EXPECT_GT(LOWORD(GetTextExtent(c.dc, "Pattern Width", 13)), plain);
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "", 0)), 0);
    SelectObject(c.dc, old);
    DeleteObject(regular);
    DeleteObject(bold);
}

TEST(GdiText, TextOutFillsTheCellAndInks) {
    Canvas c(120, 30);
    SetBkColor(c.dc, RGB(192, 192, 192));
    SetTextColor(c.dc, RGB(0, 0, 255));
    SIZE size;
    // The extent of the string is the cell TextOut covers at (5, 7). In the default opaque mode,
    // every pixel of that cell is either ink or background, and every pixel outside it keeps the
    // canvas's white fill.
    GetTextExtentPoint(c.dc, "Output Style", 12, &size);
    TextOut(c.dc, 5, 7, "Output Style", 12);
    RECT cell{5, 7, 5 + size.cx, 7 + size.cy};
    int area = size.cx * size.cy;
    int ink = c.count(cell, kBlue), back = c.count(cell, kGrey);
    EXPECT_EQ(ink + back, area);
    EXPECT_GT(ink, 40);
    EXPECT_EQ(c.count(RECT{0, 0, 120, 30}, kWhite), 120 * 30 - area);

    // In TRANSPARENT mode the same string at the same place gives the same number of blue pixels,
    // while the rest of the cell stays white. So opaque mode only adds the background.
    Canvas t(120, 30);  // transparent: no background, same ink
    SetBkMode(t.dc, TRANSPARENT);
    SetTextColor(t.dc, RGB(0, 0, 255));
    TextOut(t.dc, 5, 7, "Output Style", 12);
    EXPECT_EQ(t.count(cell, kBlue), ink);
    EXPECT_EQ(t.count(cell, kWhite), area - ink);
}

TEST(GdiText, ExtTextOutOpaqueAndClipped) {
    Canvas c(60, 20);
    SetBkColor(c.dc, RGB(192, 192, 192));
    SetTextColor(c.dc, RGB(0, 0, 255));
    RECT part{0, 0, 20, 20};
    // ETO_OPAQUE fills the 20 x 20 rectangle and ETO_CLIPPED keeps the ink inside it. Its 400
    // pixels are therefore all grey or blue, and the strip from x = 20 to 60 stays white.
    ExtTextOut(c.dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &part, "100%", 4, nullptr);
    EXPECT_EQ(c.count(part, kGrey) + c.count(part, kBlue), 400);
    EXPECT_GT(c.count(part, kBlue), 0);
    EXPECT_EQ(c.count(RECT{20, 0, 60, 20}, kWhite), 40 * 20);
}

TEST(GdiText, DrawTextUnderlinesTheMnemonicAndAligns) {
    Canvas c(100, 20), d(100, 20);
    RECT r{0, 0, 100, 20};
    SetTextColor(c.dc, RGB(0, 0, 255));
    SetTextColor(d.dc, RGB(0, 0, 255));
    // DrawText returns the height of what it drew, here one 13-pixel line. The '&' is not drawn;
    // it marks the 'O' that follows.
    EXPECT_EQ(DrawText(c.dc, "&Open", -1, &r, DT_LEFT), 13);
    DrawText(d.dc, "Open", -1, &r, DT_LEFT);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    int width_o = LOWORD(GetTextExtent(c.dc, "O", 1));
    // The underline sits under the 'O' only.
    RECT under{0, tm.tmAscent + 1, width_o, tm.tmAscent + 2};
    // The underline is one pixel high, one row below the ascent, and spans exactly the width of
    // 'O'. That extra ink is why c has more blue than the plain "Open" in d.
    EXPECT_EQ(c.count(under, kBlue), width_o);
    EXPECT_GT(c.count(r, kBlue), d.count(r, kBlue));

    Canvas e(100, 20), f(100, 20);
    // With DT_NOPREFIX both ampersands are drawn. Without it, "&&" stands for one literal '&', so
    // g matches f's "a&b" and differs from e.
    DrawText(e.dc, "a&&b", -1, &r, DT_NOPREFIX);
    DrawText(f.dc, "a&b", -1, &r, DT_NOPREFIX);
    Canvas g(100, 20);
    DrawText(g.dc, "a&&b", -1, &r, DT_LEFT);  // "&&" shows one '&' and no underline
    EXPECT_TRUE(g.surface.pixels == f.surface.pixels);
    EXPECT_FALSE(e.surface.pixels == g.surface.pixels);

    // DT_CENTER places the text at (100 - w) / 2 with integer division. If w were 15, left would
    // be 42 and the white strip on the right would run from 57 to 100, 43 columns. So both margins
    // are checked against their own widths.
    Canvas h(100, 20);  // centred text has as much room left as right
    DrawText(h.dc, "Ok", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    int w = LOWORD(GetTextExtent(h.dc, "Ok", 2));
    int left = (100 - w) / 2;
    EXPECT_EQ(h.count(RECT{0, 0, left, 20}, kWhite), left * 20);
    EXPECT_EQ(h.count(RECT{left + w, 0, 100, 20}, kWhite), (100 - left - w) * 20);
}

// Two separate canvases drawing the same string must match pixel for pixel, so the output depends
// only on the call and not on earlier drawing.
TEST(GdiText, RenderingIsTheSameEveryTime) {
    Canvas a(80, 16), b(80, 16);
    TextOut(a.dc, 0, 0, "Generate", 8);
    TextOut(b.dc, 0, 0, "Generate", 8);
    EXPECT_EQ(a.surface.pixels, b.surface.pixels);
}

}  // namespace
}  // namespace win
