// Text is laid out twice: once at a reference size to learn how much room its ink takes, then
// at the size that fills the picture, unhinted so that the second layout is the first one
// scaled. Each line is centred on its own ink.
#include "depthmap/text_depth.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "depthmap/bevel.h"
#include "depthmap/font_file.h"

namespace depthmap {
namespace {

constexpr int kReferencePixels = 256;
constexpr std::size_t kMaxCharacters = 4096;
constexpr uint8_t kInsideCoverage = 128;  // an anti-aliased pixel at least half covered is inside

struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// A code point per character; bytes that are not UTF-8 become U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = uint8_t(text[i]);
        const int extra = byte < 0x80                   ? 0
                          : byte >= 0xF0 && byte < 0xF8 ? 3
                          : byte >= 0xE0                ? 2
                          : byte >= 0xC2 && byte < 0xE0 ? 1
                                                        : -1;
        char32_t code = extra == 0   ? byte
                        : extra == 1 ? byte & 0x1F
                        : extra == 2 ? byte & 0x0F
                                     : byte & 0x07;
        bool valid = extra >= 0 && i + std::size_t(std::max(extra, 0)) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = uint8_t(text[i + std::size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(valid && code <= 0x10FFFF ? code : U'\uFFFD');
        i += valid ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

// Lines of code points: a line end, or a backslash followed by "n" as a shell passes it, breaks.
std::vector<std::vector<char32_t>> split_lines(std::string_view text) {
    std::vector<std::vector<char32_t>> lines(1);
    const std::vector<char32_t> codes = decode_utf8(text);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == U'\n' ||
            (codes[i] == U'\\' && i + 1 < codes.size() && codes[i + 1] == U'n')) {
            if (codes[i] == U'\\') ++i;
            lines.emplace_back();
        } else if (codes[i] != U'\r') {
            lines.back().push_back(codes[i]);
        }
    }
    return lines;
}

struct Box {
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN,
        bottom = INT32_MIN;  // right, bottom exclusive
    bool empty() const { return left >= right || top >= bottom; }
    void add(const Box& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

struct PlacedGlyph {
    int x = 0, y = 0;  // top-left pixel in layout coordinates (y grows downwards)
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;
    Box box() const { return {x, y, x + width, y + rows}; }
};

struct Layout {
    std::vector<PlacedGlyph> glyphs;
    Box ink;
};

PlacedGlyph copy_bitmap(const FT_GlyphSlot slot, int pen_x, int baseline) {
    const FT_Bitmap& bitmap = slot->bitmap;
    PlacedGlyph glyph;
    glyph.x = pen_x + slot->bitmap_left;
    glyph.y = baseline - slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.rows = int(bitmap.rows);
    glyph.coverage.resize(std::size_t(glyph.width) * std::size_t(glyph.rows));
    const int pitch = std::abs(bitmap.pitch);
    for (int row = 0; row < glyph.rows; ++row) {
        const int stored = bitmap.pitch >= 0 ? row : glyph.rows - 1 - row;
        const uint8_t* from = bitmap.buffer + std::ptrdiff_t(stored) * pitch;
        std::copy(from, from + glyph.width,
                  glyph.coverage.begin() + std::ptrdiff_t(row) * glyph.width);
    }
    return glyph;
}

bool lay_out(FT_Face face, const std::vector<std::vector<char32_t>>& lines, int pixels,
             Layout& layout) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0) return false;
    layout = {};
    const long line_height = face->size->metrics.height;  // 26.6 fixed point
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const int baseline = int((long(n) * line_height) >> 6);
        const std::size_t first = layout.glyphs.size();
        long pen = 0;  // 26.6
        FT_UInt previous = 0;
        Box line_ink;
        for (const char32_t code : lines[n]) {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            if (previous && index && FT_HAS_KERNING(face)) {
                FT_Vector kerning{};
                if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &kerning) == 0)
                    pen += kerning.x;
            }
            previous = index;
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
            PlacedGlyph glyph = copy_bitmap(face->glyph, int(pen >> 6), baseline);
            pen += face->glyph->advance.x;
            if (glyph.width == 0 || glyph.rows == 0) continue;
            line_ink.add(glyph.box());
            layout.glyphs.push_back(std::move(glyph));
        }
        if (line_ink.empty()) continue;
        // Centre the line on x = 0.
        const int shift = -(line_ink.left + line_ink.right) / 2;
        for (std::size_t g = first; g < layout.glyphs.size(); ++g) layout.glyphs[g].x += shift;
        line_ink.left += shift;
        line_ink.right += shift;
        layout.ink.add(line_ink);
    }
    return true;
}

// Coverage 0-255 of the picture, the layout's ink centred in it.
std::vector<uint8_t> draw_coverage(const Layout& layout, int width, int height) {
    std::vector<uint8_t> coverage(std::size_t(width) * std::size_t(height), 0);
    const int dx = (width - (layout.ink.right - layout.ink.left)) / 2 - layout.ink.left;
    const int dy = (height - (layout.ink.bottom - layout.ink.top)) / 2 - layout.ink.top;
    for (const PlacedGlyph& glyph : layout.glyphs) {
        for (int row = 0; row < glyph.rows; ++row) {
            const int y = glyph.y + dy + row;
            if (y < 0 || y >= height) continue;
            for (int col = 0; col < glyph.width; ++col) {
                const int x = glyph.x + dx + col;
                if (x < 0 || x >= width) continue;
                uint8_t& pixel = coverage[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                pixel = std::max(
                    pixel,
                    glyph.coverage[std::size_t(row) * std::size_t(glyph.width) + std::size_t(col)]);
            }
        }
    }
    return coverage;
}

void coverage_to_depth(std::span<const uint8_t> coverage, float bevel, DepthImage& image) {
    if (bevel <= 0.0f) {
        for (std::size_t i = 0; i < coverage.size(); ++i)
            image.values[i] = uint16_t(coverage[i] * 257);
        return;
    }
    std::vector<uint8_t> inside(coverage.size());
    for (std::size_t i = 0; i < coverage.size(); ++i) inside[i] = coverage[i] >= kInsideCoverage;
    const std::vector<float> distance =
        squared_distance_to_outside(inside, image.width, image.height);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        if (!inside[i]) continue;
        // Distances run between pixel centres; the outline lies half a pixel out.
        const float height = bevel_height(std::sqrt(distance[i]) - 0.5f, bevel);
        image.values[i] = uint16_t(std::lround(height * float(kNearest)));
    }
}

}  // namespace

bool render_text_depth(const TextRequest& request, DepthImage& image, std::string& error) {
    if (request.text.size() > kMaxCharacters) {
        error = "the text is longer than " + std::to_string(kMaxCharacters) + " characters";
        return false;
    }
    FontFile file;
    if (!find_font_file(request.font, file)) {
        error = "no font matches \"" + request.font + "\"";
        return false;
    }
    FT_Library raw_library = nullptr;
    if (FT_Init_FreeType(&raw_library) != 0) {
        error = "the font library cannot start";
        return false;
    }
    const Library library(raw_library);
    FT_Face raw_face = nullptr;
    if (FT_New_Face(library.get(), file.path.c_str(), file.index, &raw_face) != 0) {
        error = "cannot read the font file " + file.path;
        return false;
    }
    const Face face(raw_face);
    if (!FT_IS_SCALABLE(face.get())) {
        error = "the font " + file.path + " cannot be scaled";
        return false;
    }

    const auto lines = split_lines(request.text);
    Layout layout;
    if (!lay_out(face.get(), lines, kReferencePixels, layout) || layout.ink.empty()) {
        error = "the text has nothing to draw";
        return false;
    }
    const int margin = picture_margin(request.width, request.height);
    const double room_x = std::max(1, request.width - 2 * margin);
    const double room_y = std::max(1, request.height - 2 * margin);
    const double scale = std::min(room_x / (layout.ink.right - layout.ink.left),
                                  room_y / (layout.ink.bottom - layout.ink.top));
    const int pixels = std::clamp(int(kReferencePixels * scale), 1, 4 * kMaxSide);
    if (!lay_out(face.get(), lines, pixels, layout) || layout.ink.empty()) {
        error = "the text is too small to draw at this picture size";
        return false;
    }
    image.reset(request.width, request.height);
    coverage_to_depth(draw_coverage(layout, request.width, request.height), request.bevel, image);
    return true;
}

}  // namespace depthmap
