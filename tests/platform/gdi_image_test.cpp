// Icons (registered and built in), their transparency, bitmaps and BitBlt.
#include <gtest/gtest.h>

#include <array>

#include "gdi_test_canvas.h"
#include "user/resources.h"

namespace win {
namespace {

constexpr uint32_t kGrey = 0xC0C0C0;

// A 32 x 32 icon: a transparent left half, an opaque red right half.
const std::array<uint32_t, 32 * 32>& half_icon() {
    static const auto pixels = [] {
        std::array<uint32_t, 32 * 32> p{};
        for (int y = 0; y < 32; ++y)
            for (int x = 16; x < 32; ++x) p[size_t(y * 32 + x)] = 0xFFFF0000;
        return p;
    }();
    return pixels;
}

TEST(GdiImages, IconsKeepTheirTransparentPixels) {
    static const ImageResource image{32, 32, half_icon()};
    RegisterIconResource("GdiTestIcon", &image);
    HICON icon = LoadIcon(nullptr, "GdiTestIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdi::icon_pixels(icon)[31], 0xFFFF0000u);
    gdi_test::Canvas c(50, 40, kGrey);
    ASSERT_TRUE(DrawIcon(c.dc, 4, 3, icon));
    EXPECT_EQ(c.surface.at(4, 3), kGrey);  // transparent
    EXPECT_EQ(c.surface.at(19, 20), kGrey);
    EXPECT_EQ(c.surface.at(20, 3), 0xFF0000u);  // opaque
    EXPECT_EQ(c.surface.at(35, 34), 0xFF0000u);
    EXPECT_EQ(c.surface.at(36, 20), kGrey);  // beyond the icon
    EXPECT_EQ(c.surface.at(30, 35), kGrey);
    // One shared icon per resource: loading it again gives the same one, and destroying it
    // leaves it usable.
    EXPECT_EQ(LoadIcon(nullptr, "GdiTestIcon"), icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DrawIcon(c.dc, 0, 0, icon));
    EXPECT_EQ(LoadIcon(nullptr, "GdiTestIcon"), icon);
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(&c)));  // not an icon
    EXPECT_EQ(LoadIcon(nullptr, "NoSuchIcon"), nullptr);
}

TEST(GdiImages, BuiltInStopAndExclamationIcons) {
    HICON stop = LoadIcon(nullptr, IDI_HAND);
    HICON warn = LoadIcon(nullptr, IDI_EXCLAMATION);
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(warn, nullptr);
    const uint32_t* s = gdi::icon_pixels(stop);
    const uint32_t* w = gdi::icon_pixels(warn);
    EXPECT_EQ(s[0] >> 24, 0u);                // corners transparent
    EXPECT_EQ(s[16 * 32 + 16], 0xFFFFFFFFu);  // white cross in the middle
    EXPECT_EQ(s[16 * 32 + 5], 0xFFFF0000u);   // red disc
    EXPECT_EQ(w[31 * 32 + 0] >> 24, 0u);
    EXPECT_EQ(w[25 * 32 + 9], 0xFFFFFF00u);   // yellow triangle
    EXPECT_EQ(w[15 * 32 + 16], 0xFF000000u);  // the "!"
    EXPECT_TRUE(DestroyIcon(stop));           // shared: stays usable
    EXPECT_EQ(LoadIcon(nullptr, IDI_HAND), stop);
}

TEST(GdiImages, BitmapsCopyThroughMemoryDcs) {
    static const std::array<uint32_t, 6> pixels{0xFF010203, 0xFF040506, 0xFF070809,
                                                0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    static const ImageResource image{3, 2, pixels};
    RegisterBitmapResource("GdiTestBitmap", &image);
    HBITMAP bitmap = LoadBitmap(nullptr, "GdiTestBitmap");
    ASSERT_NE(bitmap, nullptr);
    SIZE size;
    ASSERT_TRUE(GetBitmapSize(bitmap, &size));
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, 2);

    gdi_test::Canvas c(10, 10, kGrey);
    HDC memory = CreateCompatibleDC(c.dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    ASSERT_TRUE(BitBlt(c.dc, 8, 1, 3, 2, memory, 0, 0, SRCCOPY));  // cut at the right edge
    EXPECT_EQ(c.surface.at(8, 1), 0x010203u);
    EXPECT_EQ(c.surface.at(9, 2), 0x0D0E0Fu);
    EXPECT_EQ(c.surface.at(7, 1), kGrey);
    ASSERT_TRUE(BitBlt(c.dc, 0, 5, 2, 1, memory, 1, 1, SRCCOPY));
    EXPECT_EQ(c.surface.at(0, 5), 0x0D0E0Fu);
    EXPECT_EQ(c.surface.at(1, 5), 0x101112u);
    EXPECT_EQ(c.surface.at(2, 5), kGrey);
    // Drawing into the memory DC changes the bitmap.
    SetPixel(memory, 0, 0, RGB(255, 255, 255));
    BitBlt(c.dc, 0, 0, 1, 1, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(c.surface.at(0, 0), 0xFFFFFFu);
    SelectObject(memory, old);
    DeleteDC(memory);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(LoadBitmap(nullptr, "GdiTestIcon"), nullptr);  // icons are not bitmaps
}

}  // namespace
}  // namespace win
