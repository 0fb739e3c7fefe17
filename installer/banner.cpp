// The banner: the name in large letters on a dark blue band, and beside it a random-dot
// stereogram strip that hides a raised square. Sixteen colours, as the banner always had.
#include "installer/banner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace installer {

namespace {

// Glyphs are 5 columns by 7 rows; letters are 6 cells apart, which leaves one empty column between
// them.
constexpr int kGlyphWidth = 5, kGlyphHeight = 7;

struct Glyph {
    char letter;
    std::array<uint8_t, kGlyphHeight> rows;  // five bits each, the leftmost the highest
};

constexpr std::array kGlyphs = {
    Glyph{'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    Glyph{'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    Glyph{'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    Glyph{'V', {0x11, 0x11, 0x11, 0x0A, 0x0A, 0x04, 0x04}},
    Glyph{'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    Glyph{'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    Glyph{'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    Glyph{'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    Glyph{'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    Glyph{'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    Glyph{'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
};

// The sixteen colours of the classic palette, 0xAARRGGBB.
constexpr std::array<uint32_t, 16> kPalette = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
constexpr uint32_t kBlack = kPalette[0], kNavy = kPalette[4], kBlue = kPalette[12],
                   kWhite = kPalette[15], kGrey = kPalette[8], kSilver = kPalette[7],
                   kYellow = kPalette[11];

struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    // Fills the half-open rectangle [x0,x1) x [y0,y1), clamped to the canvas: shapes partly off
    // the edge are cut, and an empty or reversed range draws nothing.
    void fill(int x0, int y0, int x1, int y1, uint32_t color) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
                pixels[size_t(y) * size_t(width) + size_t(x)] = color;
    }
};

void draw_banner_text(Canvas* canvas, int x, int y, std::string_view text, int scale,
                      uint32_t color) {
    // A letter missing from kGlyphs draws nothing but still takes up its place.
    for (char letter : text) {
        for (const Glyph& glyph : kGlyphs) {
            if (glyph.letter != letter) continue;
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int column = 0; column < kGlyphWidth; ++column)
                    if (glyph.rows[size_t(row)] & (0x10 >> column))
                        canvas->fill(x + column * scale, y + row * scale, x + (column + 1) * scale,
                                     y + (row + 1) * scale, color);
        }
        // At scale 6 each letter advances 36 px, so TERVIX starting at x 20 spans x 20 to 230.
        x += (kGlyphWidth + 1) * scale;
    }
}

void draw_shadowed_text(Canvas* canvas, int x, int y, std::string_view text, int scale) {
    // The black copy is offset by scale / 2 + 1 (4 px at scale 6) and drawn first, so the white
    // text covers it.
    draw_banner_text(canvas, x + scale / 2 + 1, y + scale / 2 + 1, text, scale, kBlack);
    draw_banner_text(canvas, x, y, text, scale, kWhite);
}

// Each row repeats a random pattern every kPattern pixels, a little closer inside the square:
// the square stands out when the eyes look through the picture.
void draw_stereogram_strip(Canvas* canvas, int left, int right) {
    constexpr int kPattern = 40, kRaise = 4;
    // A centred 80 px square: for the strip from 300 to 628 it spans x 424 to 504, and rows 20 to
    // 63 of the 84 px banner.
    const int square_left = left + (right - left) / 2 - 40, square_right = square_left + 80;
    // A fixed seed, so the strip comes out the same on every run.
    uint32_t seed = 875;
    // The first 4 and last 4 rows keep the background and the bands.
    for (int y = 4; y < canvas->height - 4; ++y) {
        const bool square_row = y >= 20 && y < canvas->height - 20;
        uint32_t* row = &canvas->pixels[size_t(y) * size_t(canvas->width)];
        for (int x = left; x < right; ++x) {
            const int separation =
                (square_row && x >= square_left && x < square_right) ? kPattern - kRaise : kPattern;
            // The first `separation` pixels of each row are random. Every later pixel copies the
            // one a separation back: 40 px outside the square and 36 inside, and this difference
            // gives the depth.
            if (x - left < separation) {
                seed = seed * 22695477u + 1u;
                // Four consecutive palette entries are chosen by the random value, and the group
                // switches every 21 rows: rows 4-20 and 42-62 use entries 4-7, rows 21-41 and
                // 63-79 use entries 8-11.
                row[x] = kPalette[size_t((seed >> 16) & 0x7FFF) % 4 +
                                  size_t{4} * size_t(y / 21 % 2 + 1)];
            } else {
                row[x] = row[x - separation];
            }
        }
    }
}

Canvas draw_banner() {
    Canvas canvas{kBannerWidth, kBannerHeight,
                  std::vector<uint32_t>(size_t(kBannerWidth) * kBannerHeight, kNavy)};
    canvas.fill(0, 0, kBannerWidth, 2, kBlue);
    canvas.fill(0, kBannerHeight - 2, kBannerWidth, kBannerHeight, kBlue);
    draw_shadowed_text(&canvas, 20, 10, "TERVIX", 6);
    // Scale 2 makes it 14 px tall, starting 62 px down, below the large name.
    draw_banner_text(&canvas, 22, 62, "INSTALLATION", 2, kYellow);
    draw_stereogram_strip(&canvas, 300, kBannerWidth - 8);
    return canvas;
}

// A distribution disk: a dark case, a metal shutter at the top and a white label.
Canvas draw_installer_icon() {
    // Zero pixels have zero alpha, so the area outside the disk is transparent.
    Canvas canvas{32, 32, std::vector<uint32_t>(std::size_t{32} * 32, 0x00000000)};
    canvas.fill(3, 2, 29, 30, kNavy);
    canvas.fill(9, 2, 23, 12, kSilver);
    canvas.fill(17, 4, 20, 10, kGrey);
    canvas.fill(6, 16, 26, 28, kWhite);
    canvas.fill(8, 19, 24, 20, kBlue);
    canvas.fill(8, 23, 20, 24, kBlue);
    // Drawn last, the black edges go over the navy on the left, right and bottom.
    canvas.fill(3, 2, 4, 30, kBlack);
    canvas.fill(28, 2, 29, 30, kBlack);
    canvas.fill(3, 29, 29, 30, kBlack);
    return canvas;
}

}  // namespace

const win::ImageResource& banner_image() {
    // Built on the first call only. The canvas is kept alive along with the image, so its pixels
    // last for the whole run.
    static const Canvas canvas = draw_banner();
    static const win::ImageResource image{canvas.width, canvas.height, canvas.pixels};
    return image;
}

const win::ImageResource& installer_icon() {
    static const Canvas canvas = draw_installer_icon();
    static const win::ImageResource image{canvas.width, canvas.height, canvas.pixels};
    return image;
}

}  // namespace installer
