// Drawing into a small surface and checking pixels: lines, rectangles, frames, inversion.
#include <gtest/gtest.h>

#include "gdi_test_canvas.h"

namespace win {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000;

using gdi_test::Canvas;

TEST(GdiLines, LineLeavesOutItsEndPoint) {
    Canvas c(40, 30);
    MoveTo(c.dc, 2, 5);
    LineTo(c.dc, 10, 5);   // horizontal
    // The second line starts at the first line's end point, which the first line left unset, so
    // (10, 5) is drawn once.
    LineTo(c.dc, 10, 12);  // on from the old end point, downwards
    for (int x = 2; x < 10; ++x) EXPECT_EQ(c.at(x, 5), kBlack) << x;
    EXPECT_EQ(c.at(1, 5), kWhite);
    for (int y = 5; y < 12; ++y) EXPECT_EQ(c.at(10, y), kBlack) << y;
    EXPECT_EQ(c.at(10, 12), kWhite);
    // x 2 to 9 on row 5 gives 8, and y 5 to 11 on column 10 gives 7.
    EXPECT_EQ(c.count(kBlack), 8 + 7);

    Canvas d(40, 30);  // a diagonal has one pixel per step
    MoveTo(d.dc, 0, 0);
    LineTo(d.dc, 5, 5);
    // (0, 0) to (5, 5) sets (0, 0) through (4, 4), leaving out the end point.
    EXPECT_EQ(d.count(kBlack), 5);
    EXPECT_EQ(d.at(4, 4), kBlack);
    EXPECT_EQ(d.at(5, 5), kWhite);
}

TEST(GdiLines, PenColourSelectionAndPosition) {
    Canvas c(40, 30);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, red);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    DWORD previous = MoveTo(c.dc, 3, 4);
    // MoveTo returns the previous position, (0, 0) at first, packed with x in the low word and y
    // in the high word.
    EXPECT_EQ(previous, 0u);
    EXPECT_EQ(MoveTo(c.dc, 3, 4), DWORD(MAKELPARAM(3, 4)));
    LineTo(c.dc, 3, 9);
    EXPECT_EQ(c.at(3, 4), kRed);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    LineTo(c.dc, 20, 9);
    // The null pen draws nothing along y = 9.
    EXPECT_EQ(c.at(10, 9), kWhite);
    SelectObject(c.dc, old);
    EXPECT_TRUE(DeleteObject(red));
}

TEST(GdiShapes, RectangleCoversLeftTopAndStopsShortOfRightBottom) {
    Canvas c(40, 30);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc, brush);
    // The pen outline covers x 2 to 7 and y 3 to 8, and the brush fills inside it.
    Rectangle(c.dc, 2, 3, 8, 9);
    EXPECT_EQ(c.at(2, 3), kBlack);
    EXPECT_EQ(c.at(7, 8), kBlack);
    EXPECT_EQ(c.at(8, 5), kWhite);
    EXPECT_EQ(c.at(5, 9), kWhite);
    EXPECT_EQ(c.at(3, 4), kRed);
    EXPECT_EQ(c.at(6, 7), kRed);
    EXPECT_EQ(c.count(kRed), 4 * 4);
    // 6 * 6 = 36 pixels in all, minus the 16 red ones inside, leaves 20 for the outline.
    EXPECT_EQ(c.count(kBlack), 6 * 6 - 16);
    SelectObject(c.dc, old);
    DeleteObject(brush);
}

TEST(GdiShapes, FillFrameAndRegionFrame) {
    Canvas c(40, 30);
    RECT r{1, 1, 6, 4};
    FillRect(c.dc, &r, GetStockObject(BLACK_BRUSH));
    // (1, 1) to (6, 4) covers 5 * 3 = 15 pixels, the right and bottom edges excluded.
    EXPECT_EQ(c.count(kBlack), 15);
    RECT f{10, 10, 20, 16};
    FrameRect(c.dc, &f, GetStockObject(GRAY_BRUSH));
    // A 10 * 6 frame: top and bottom rows of 10, plus sides of the 4 rows between.
    EXPECT_EQ(c.count(0x808080), 2 * 10 + 2 * 4);
    // A system colour index + 1 stands for that colour's brush.
    RECT face{30, 20, 32, 22};
    FillRect(c.dc, &face, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
    // The 2 * 2 rectangle fills with the button face colour.
    EXPECT_EQ(c.count(0xC0C0C0), 4);

    Canvas g(60, 60);
    HRGN region = CreateRectRgn(10, 12, 50, 52);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The region covers x 10 to 49 and y 12 to 51. Sides are 4 wide (10 to 13, 46 to 49), top and
    // bottom are 3 high (12 to 14, 49 to 51).
    FrameRgn(g.dc, region, red, 4, 3);
    for (int x : {10, 13, 46, 49}) EXPECT_EQ(g.at(x, 30), kRed) << x;
    for (int x : {9, 14, 45, 50}) EXPECT_EQ(g.at(x, 30), kWhite) << x;
    for (int y : {12, 14, 49, 51}) EXPECT_EQ(g.at(30, y), kRed) << y;
    for (int y : {11, 15, 48, 52}) EXPECT_EQ(g.at(30, y), kWhite) << y;
    DeleteObject(red);
    DeleteObject(region);
}

TEST(GdiShapes, OriginAndClipKeepDrawingInside) {
    // A child window at (10, 5), 8 x 6 pixels.
    Canvas c(40, 30, kWhite, POINT{10, 5}, RECT{10, 5, 18, 11});
    RECT all{-100, -100, 100, 100};
    FillRect(c.dc, &all, GetStockObject(BLACK_BRUSH));
    // The clip keeps only 8 * 6 = 48 pixels of the huge fill.
    EXPECT_EQ(c.count(kBlack), 48);
    EXPECT_EQ(c.at(10, 5), kBlack);
    EXPECT_EQ(c.at(18, 5), kWhite);
    // DC coordinates start at the origin (10, 5). (8, 0) lies outside the clip and reads as
    // 0xFFFFFFFF.
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 8, 0), COLORREF(0xFFFFFFFF));
    RECT dirty = gdi::dc_dirty_rect(c.dc);
    EXPECT_EQ(dirty.left, 10);
    EXPECT_EQ(dirty.bottom, 11);
}

TEST(GdiShapes, InvertAndFocusRectUndoThemselves) {
    Canvas c(40, 30);
    RECT r{2, 2, 12, 9};
    DrawFocusRect(c.dc, &r);
    // The dotted rectangle marks only some edge pixels, so the count lies between 10 and 30.
    int dots = c.count(kBlack);
    EXPECT_GT(dots, 10);
    EXPECT_LT(dots, 30);
    // A second focus rectangle undoes the first, and the inversion then turns all 10 * 7 = 70
    // pixels black.
    DrawFocusRect(c.dc, &r);
    InvertRect(c.dc, &r);
    EXPECT_EQ(c.count(kBlack), 70);
    InvertRect(c.dc, &r);
    // Inverting again brings back all 40 * 30 white pixels.
    EXPECT_EQ(c.count(kWhite), 40 * 30);
}

TEST(GdiState, SaveAndRestoreBringBackObjectsAndColours) {
    Canvas c(40, 30);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    int level = SaveDC(c.dc);
    // The first save returns level 1.
    EXPECT_EQ(level, 1);
    SelectObject(c.dc, red);
    SetTextColor(c.dc, RGB(1, 2, 3));
    DeleteObject(red);  // still selected: it stays usable until the DC lets go
    Rectangle(c.dc, 0, 0, 4, 4);
    EXPECT_EQ(c.at(1, 1), kRed);
    // -1 restores the latest save, bringing back the default black text colour and a brush that
    // leaves the next rectangle white inside.
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    Rectangle(c.dc, 10, 0, 14, 4);
    EXPECT_EQ(c.at(11, 1), kWhite);
    // Level 1 was used up by the restore above, so asking for it again fails.
    EXPECT_FALSE(RestoreDC(c.dc, 1));
    EXPECT_EQ(GetDeviceCaps(c.dc, NUMCOLORS), -1);
}

}  // namespace
}  // namespace win
