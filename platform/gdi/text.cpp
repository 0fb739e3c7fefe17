// Text output and measurement with the DC's font: cell backgrounds, 1-bit glyphs, underlines,
// and the single-line DrawText layout with '&' mnemonics.
#include <cstring>
#include <string>
#include <vector>

#include "gdi/font_cache.h"
#include "gdi/gdi_internal.h"

namespace win::gdi {
namespace {

const Font& font_of(const HDC__& dc) {
    const HGDIOBJ__* object = dc.state.font;
    return object && object->font ? *object->font : *default_font();
}

int text_length(const char* text, int length) {
    if (!text) return 0;
    return length < 0 ? int(std::strlen(text)) : length;
}

// Width of a string in pixels: the sum of its glyphs' advances. Kerning is not applied, so a
// string is exactly as wide as its pieces measured one by one.
int text_width(const Font& font, const char* text, int length) {
    int width = 0;
    for (int i = 0; i < length;) width += glyph_of(font, next_codepoint(text, length, &i)).advance;
    return width;
}

// Device coordinates: the pen and the baseline in the surface's own pixels.
void draw_glyph(HDC__& dc, const Glyph& glyph, int pen_x, int baseline, uint32_t pixel) {
    int left = pen_x + glyph.left, top = baseline - glyph.top;
    for (int gy = 0; gy < glyph.height; ++gy)
        for (int gx = 0; gx < glyph.width; ++gx)
            if (glyph.ink[size_t(gy) * size_t(glyph.width) + size_t(gx)])
                put_device_pixel(dc, left + gx, top + gy, pixel);
}

// Draws a string with its top-left cell corner at (x, y), logical coordinates, clipped to
// `limit` (logical) when given. `underlined` lists character indices to underline. On a scaled
// surface each character keeps its logical place and is drawn with the larger font's glyph.
void draw_text(HDC__& dc, int x, int y, const char* text, int length, const int* dx,
               const RECT* limit, const std::vector<int>& underlined = {}) {
    const Font& font = font_of(dc);
    const int scale = dc.surface->scale;
    const Font& ink_font = font_at_scale(font, scale);
    RECT saved_clip = dc.clip;
    if (limit) dc.clip = rect_intersect(dc.clip, to_surface(dc, *limit));
    int sx = x + dc.origin.x, sy = y + dc.origin.y;
    int baseline = sy + font.ascent;
    uint32_t ink = to_pixel(dc.state.text_color);

    if (dc.state.bk_mode == OPAQUE) {
        int width = 0, n = 0;
        for (int i = 0; i < length; ++n) {
            uint32_t c = next_codepoint(text, length, &i);
            width += dx ? dx[n] : glyph_of(font, c).advance;
        }
        fill_surface_rect(dc, RECT{sx, sy, sx + width, sy + font.height},
                          to_pixel(dc.state.bk_color));
    }
    int pen = sx;
    const int device_baseline = sy * scale + ink_font.ascent;
    for (int i = 0, n = 0; i < length; ++n) {
        const uint32_t c = next_codepoint(text, length, &i);
        int advance = dx ? dx[n] : glyph_of(font, c).advance;
        draw_glyph(dc, glyph_of(ink_font, c), pen * scale, device_baseline, ink);
        bool underline = font.underline;
        for (int index : underlined) underline = underline || index == n;
        if (underline)
            fill_surface_rect(dc, RECT{pen, baseline + 1, pen + advance, baseline + 2}, ink);
        if (font.strike_out) {
            int row = baseline - font.ascent / 3;
            fill_surface_rect(dc, RECT{pen, row, pen + advance, row + 1}, ink);
        }
        pen += advance;
    }
    dc.clip = saved_clip;
}

// Removes the '&' marks: "&x" underlines x, "&&" is one '&'. Fills the character indices to
// underline (counted in characters of the result).
std::string strip_prefixes(const char* text, int length, std::vector<int>* underlined) {
    std::string shown;
    int characters = 0;
    for (int i = 0; i < length;) {
        if (text[i] == '&' && i + 1 < length) {
            if (text[i + 1] != '&') underlined->push_back(characters);
            ++i;  // the next byte is shown as it is
        }
        int start = i;
        next_codepoint(text, length, &i);
        shown.append(text + start, size_t(i - start));
        ++characters;
    }
    return shown;
}

}  // namespace
}  // namespace win::gdi

namespace win {

BOOL TextOut(HDC hdc, int x, int y, const char* text, int length) {
    if (!gdi::live_dc(hdc)) return FALSE;
    gdi::draw_text(*hdc, x, y, text, gdi::text_length(text, length), nullptr, nullptr);
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, int length,
                const int* dx) {
    if (!gdi::live_dc(hdc)) return FALSE;
    if (rect && (options & ETO_OPAQUE))
        gdi::fill_surface_rect(*hdc, gdi::to_surface(*hdc, *rect),
                               gdi::to_pixel(hdc->state.bk_color));
    const RECT* limit = rect && (options & ETO_CLIPPED) ? rect : nullptr;
    gdi::draw_text(*hdc, x, y, text, gdi::text_length(text, length), dx, limit);
    return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, const char* text, int length, SIZE* size) {
    if (!gdi::live_dc(hdc) || !size) return FALSE;
    const gdi::Font& font = gdi::font_of(*hdc);
    size->cx = gdi::text_width(font, text, gdi::text_length(text, length));
    size->cy = font.height;
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, const char* text, int length) {
    SIZE size;
    if (!GetTextExtentPoint(hdc, text, length, &size)) return 0;
    return DWORD(MAKELPARAM(WORD(size.cx), WORD(size.cy)));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
    if (!gdi::live_dc(hdc) || !metrics) return FALSE;
    const gdi::Font& font = gdi::font_of(*hdc);
    metrics->tmHeight = font.height;
    metrics->tmAscent = font.ascent;
    metrics->tmDescent = font.descent;
    metrics->tmInternalLeading = font.internal_leading;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = font.ave_char_width;
    metrics->tmMaxCharWidth = font.max_char_width;
    return TRUE;
}

int DrawText(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
    if (!gdi::live_dc(hdc) || !rect) return 0;
    length = gdi::text_length(text, length);
    std::vector<int> underlined;
    std::string shown = (format & DT_NOPREFIX) ? std::string(text ? text : "", size_t(length))
                                               : gdi::strip_prefixes(text, length, &underlined);
    const gdi::Font& font = gdi::font_of(*hdc);
    int width = gdi::text_width(font, shown.data(), int(shown.size()));
    int x = rect->left, y = rect->top;
    if (format & DT_CENTER)
        x = rect->left + (rect->right - rect->left - width) / 2;
    else if (format & DT_RIGHT)
        x = rect->right - width;
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - font.height) / 2;
    gdi::draw_text(*hdc, x, y, shown.data(), int(shown.size()), nullptr, rect, underlined);
    return font.height;
}

}  // namespace win
