// Inside gdi/: fonts found through fontconfig and rendered by FreeType as 1-bit glyphs (no
// anti-aliasing, so text pixels are crisp and the same on every run). Fonts and their glyphs are
// cached for the whole run. Not part of the layer's contract.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/surface.h"
#include "win/types.h"

struct FT_FaceRec_;

namespace win::gdi {

inline constexpr int kDefaultCellHeight = 13;  // lfHeight 0 and the stock fonts
// The sans face the programs were drawn with had no size below a 13-pixel cell; smaller
// requests get that size so that every text stays readable.
inline constexpr int kMinCellHeight = 13;
inline constexpr int kMaxCellHeight = 400;
inline constexpr int kBoldWeight = 600;  // lfWeight from here on selects the bold face
// Faces that stand for the desktop's standard sans face.
inline constexpr const char* kSansFamily = "DejaVu Sans";

struct Glyph {
    int advance = 0;  // pen movement, pixels
    int left = 0;     // ink box relative to the pen on the baseline (x right, y up)
    int top = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> ink;  // width * height, 1 = ink
};

struct Font {
    int height = kDefaultCellHeight;  // cell = ascent + descent
    int ascent = 10, descent = 3;
    int internal_leading = 0;
    int ave_char_width = 6, max_char_width = 12;
    bool underline = false, strike_out = false;
    FT_FaceRec_* face = nullptr;  // nullptr: no face found; text has metrics but no ink
    LOGFONT request{};            // what it was realized for
    mutable std::unordered_map<uint32_t, Glyph> glyphs;
    mutable const Font* larger[kMaxScale + 1] = {};  // the same face at scale x the cell height
};

const Font* realize_font(const LOGFONT& request);  // nullptr only for an impossible request
const Font* default_font();
// The font whose glyphs draw `font`'s text on a surface of `scale` device pixels per pixel: the
// same face rasterised at scale times the cell height (`font` itself for scale 1). Text is laid
// out with `font`'s metrics and drawn with these glyphs, so it keeps its place and stays sharp.
const Font& font_at_scale(const Font& font, int scale);
const Glyph& glyph_of(const Font& font, uint32_t codepoint);

// Decodes the next character of a byte string: UTF-8 when the bytes form a valid sequence,
// otherwise the single byte as Latin-1. Advances *index.
uint32_t next_codepoint(const char* text, int length, int* index);

}  // namespace win::gdi
