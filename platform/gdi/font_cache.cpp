// Font lookup (fontconfig), sizing and 1-bit glyph rendering (FreeType), cached per font.
#include "gdi/font_cache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "kernel/ascii_text.h"

namespace win::gdi {
namespace {

// Initialised once. If that fails it stays null, open_font then returns null, and fonts fall back
// to metrics only.
FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// The names the programs use for the standard sans face (and an empty name: "any face").
bool is_standard_sans(std::string_view face) {
    // The empty name is listed so that a blank face name also maps to kSansFamily. Comparison
    // ignores case.
    constexpr std::string_view kNames[] = {"", "MS Sans Serif", "MS Shell Dlg", "System", "Helv"};
    for (std::string_view name : kNames)
        if (detail::SameTextCaseBlind(face, name)) return true;
    return false;
}

struct FontFile {
    std::string path;
    // The face index inside a file that holds more than one face.
    int index = 0;
};

// Loads fontconfig's configuration once and releases it at exit: a part of it is reachable
// only in ways a leak checker cannot follow, and would be reported as lost.
bool fontconfig_ready() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

// Asks fontconfig for the file of a family in the wanted weight and slant.
bool find_font_file(const char* family, bool bold, bool italic, FontFile* file) {
    if (!fontconfig_ready()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable faces are wanted, since open_font rejects any other kind.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Config and default substitutions must run before FcFontMatch, so that the pattern holds
    // every property the matcher compares.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    int index = 0;
    // A match may have no file entry; that counts as not found.
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        file->path = reinterpret_cast<const char*>(path);
        file->index = index;
    }
    FcPatternDestroy(match);
    return found;
}

// Rounds to the nearest integer, with halves rounding up, for positive operands. Example: 5/3
// gives (10 + 3) / 6 = 2.
int round_div(long long a, long long b) { return int((2 * a + b) / (2 * b)); }

// Cell and character (em) heights in pixels for a LOGFONT height, from the face's vertical
// extent in font units.
void size_font(int lf_height, long long extent_units, long long em_units, int* cell, int* em) {
    // A positive lfHeight is the cell height, a negative one is the em height, and 0 gives a
    // 13-pixel cell. Example with extent 1200 and em 1000: lfHeight 20 gives a cell of 20 and an
    // em of round(16.67) = 17.
    if (lf_height == 0) lf_height = kDefaultCellHeight;
    if (lf_height > 0) {
        *cell = std::clamp(lf_height, kMinCellHeight, kMaxCellHeight);
        *em = round_div(*cell * em_units, extent_units);
    } else {
        *em = std::clamp(-lf_height, 1, kMaxCellHeight);
        *cell = round_div(*em * extent_units, em_units);
        // A negative request whose cell falls below the minimum is redone as a cell request.
        // Example: -8 gives a cell of 10, so it becomes cell 13 and em 11.
        if (*cell < kMinCellHeight) size_font(kMinCellHeight, extent_units, em_units, cell, em);
    }
}

void measure_font(Font* font) {
    // The dialog base-unit average: the 52 letters, rounded.
    int sum = 0, widest = 1;
    // Filling glyphs for the measurement also fills the glyph cache. A faceless font gives every
    // letter the default advance of 6, so the average is (312 + 26) / 52 = 6.
    for (char c = 'A'; c <= 'Z'; ++c) sum += glyph_of(*font, uint32_t(c)).advance;
    for (char c = 'a'; c <= 'z'; ++c) sum += glyph_of(*font, uint32_t(c)).advance;
    // The widest advance among printable ASCII (32 to 126), at least 1.
    for (uint32_t c = 32; c < 127; ++c) widest = std::max(widest, glyph_of(*font, c).advance);
    font->ave_char_width = std::max(1, (sum + 26) / 52);
    font->max_char_width = widest;
}

std::unique_ptr<Font> open_font(const FontFile& file, int lf_height) {
    auto font = std::make_unique<Font>();
    FT_Face face = nullptr;
    if (!freetype() || FT_New_Face(freetype(), file.path.c_str(), file.index, &face) != 0 ||
        !FT_IS_SCALABLE(face)) {
        if (face) FT_Done_Face(face);
        return nullptr;
    }
    // `descender` is negative in FreeType, so this is the full vertical extent. It is kept at
    // least 1 for the divisions below.
    long long extent = std::max<long long>(1, face->ascender - face->descender);
    int cell = 0, em = 0;
    size_font(lf_height, extent, face->units_per_EM, &cell, &em);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(1, em))) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    font->face = face;
    font->height = cell;
    // The ascent is the ascender's share of the cell. The descent takes the rest, so the two
    // always sum to the cell height.
    font->ascent = round_div(cell * (long long)face->ascender, extent);
    font->descent = cell - font->ascent;
    font->internal_leading = std::max(0, cell - em);
    return font;
}

}  // namespace

const Font* realize_font(const LOGFONT& request) {
    // Entries are never removed, so returned pointers stay valid for the whole run. Weight and
    // slant enter the key only through the file path.
    static std::map<std::string, std::unique_ptr<Font>> cache;
    // The extra zero byte ends the name even when lfFaceName fills all LF_FACESIZE chars.
    char face_name[LF_FACESIZE + 1] = {};
    std::memcpy(face_name, request.lfFaceName, LF_FACESIZE);
    bool bold = request.lfWeight >= kBoldWeight;
    bool italic = request.lfItalic != 0;
    const char* family = is_standard_sans(face_name) ? kSansFamily : face_name;

    FontFile file;
    // A failed lookup leaves the path empty, so all failed requests of one height and style share
    // one entry.
    if (!find_font_file(family, bold, italic, &file)) file.path.clear();
    std::string key = file.path + "#" + std::to_string(file.index) + "#" +
                      std::to_string(request.lfHeight) + (request.lfUnderline ? "u" : "") +
                      (request.lfStrikeOut ? "s" : "");
    auto found = cache.find(key);
    if (found != cache.end()) return found->second.get();

    std::unique_ptr<Font> font;
    if (!file.path.empty()) font = open_font(file, request.lfHeight);
    if (!font) {
        // No usable face: keep metrics so layout works, draw no ink.
        font = std::make_unique<Font>();
        int em = 0;
        // Metric-only fallback, sized as if extent and em were 1200 and 1000. For lfHeight 0: cell
        // 13, ascent round(10.4) = 10, descent 3.
        size_font(request.lfHeight, 1200, 1000, &font->height, &em);
        font->ascent = round_div(font->height * 4LL, 5);
        font->descent = font->height - font->ascent;
    }
    font->underline = request.lfUnderline != 0;
    font->strike_out = request.lfStrikeOut != 0;
    font->request = request;
    // Runs after the face and height are set, since it measures through glyph_of.
    measure_font(font.get());
    return (cache[key] = std::move(font)).get();
}

const Font& font_at_scale(const Font& font, int scale) {
    // Scale 1 and scales outside the `larger` array return the font itself.
    if (scale <= 1 || scale > kMaxScale) return font;
    if (!font.larger[scale]) {
        LOGFONT request = font.request;
        // A positive lfHeight asks for a cell, which size_font clamps to kMaxCellHeight.
        request.lfHeight = font.height * scale;  // the cell, as the smaller font came out
        const Font* larger = realize_font(request);
        // The result is memoised in the mutable array. A null result falls back to the font
        // itself.
        font.larger[scale] = larger ? larger : &font;
    }
    return *font.larger[scale];
}

const Font* default_font() {
    // A zero LOGFONT has an empty face name and a zero height, giving the standard sans with a
    // 13-pixel cell.
    static const Font* font = realize_font(LOGFONT{});
    return font;
}

const Glyph& glyph_of(const Font& font, uint32_t codepoint) {
    auto found = font.glyphs.find(codepoint);
    if (found != font.glyphs.end()) return found->second;
    // The entry is created before loading, so a glyph whose load fails stays cached with zero
    // advance and no ink.
    Glyph& glyph = font.glyphs[codepoint];
    if (!font.face) {
        glyph.advance = font.ave_char_width;
        return glyph;
    }
    FT_Face face = font.face;
    // A character missing from the face gets index 0, the face's missing-glyph.
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    // The advance is in 26.6 fixed point; adding 32 rounds it. Example: 480 (7.5 px) gives 512 >>
    // 6 = 8.
    glyph.advance = int((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    glyph.ink.assign(size_t(glyph.width) * size_t(glyph.height), 0);
    for (int y = 0; y < glyph.height; ++y) {
        // Rows are stepped by `pitch`, which may exceed the packed width of the row.
        const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x)
            glyph.ink[size_t(y) * size_t(glyph.width) + size_t(x)] =
                (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return glyph;
}

uint32_t next_codepoint(const char* text, int length, int* index) {
    auto byte = [&](int i) { return static_cast<unsigned char>(text[i]); };
    int i = *index;
    unsigned char lead = byte(i);
    // Bytes C0, C1, F5 to FF and continuation bytes never start a sequence; they fall through to
    // the single-byte case.
    int extra = lead >= 0xF0 && lead < 0xF5   ? 3
                : lead >= 0xE0 && lead < 0xF0 ? 2
                : lead >= 0xC2 && lead < 0xE0 ? 1
                                              : 0;
    if (extra > 0) {
        // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
        uint32_t code = lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            // A sequence cut off by `length`, or one with a bad continuation byte, is treated as
            // invalid.
            if (i + k >= length || (byte(i + k) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are rejected. E2 82 AC decodes to
        // 0x20AC, which is at least 0x800, so three bytes are consumed.
        constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (valid && code >= kSmallest[extra] && code <= 0x10FFFF &&
            !(code >= 0xD800 && code <= 0xDFFF)) {
            *index = i + extra + 1;
            return code;
        }
    }
    *index = i + 1;
    // An invalid sequence yields its lead byte as Latin-1 and advances one byte, so a lone E9
    // yields U+00E9.
    return lead;
}

}  // namespace win::gdi
