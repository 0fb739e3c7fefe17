// Text is laid out as a desktop program lays it out: shaped, in display order for mixed
// directions, each character from the first font that has it. The layout is made twice: once at
// a reference size to learn how much room its ink takes, then at the size that fills the
// picture, unhinted and with unrounded glyph positions so that the second layout is the first
// one scaled. Each line is centred on its own ink.
#include "depthmap/text_depth.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "depthmap/bevel.h"
#include "depthmap/font_name.h"
#include "depthmap/layout_text.h"

namespace depthmap {
namespace {

constexpr int kReferencePixels = 256;
constexpr std::size_t kMaxCharacters = 4096;
constexpr uint8_t kInsideCoverage = 128;  // an anti-aliased pixel at least half covered is inside

struct ObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
struct DescriptionDeleter {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
using FontMap = std::unique_ptr<PangoFontMap, ObjectDeleter>;
using Context = std::unique_ptr<PangoContext, ObjectDeleter>;
using TextLayout = std::unique_ptr<PangoLayout, ObjectDeleter>;
using Description = std::unique_ptr<PangoFontDescription, DescriptionDeleter>;

// Outlines as they are, without hinting, anti-aliased.
void unhinted(FcPattern* pattern, gpointer /*data*/) {
    FcPatternDel(pattern, FC_HINTING);
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
    FcPatternDel(pattern, FC_ANTIALIAS);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
    FcPatternDel(pattern, FC_AUTOHINT);
    FcPatternAddBool(pattern, FC_AUTOHINT, FcFalse);
}

// Lengths in the layout's units (1/PANGO_SCALE pixel); y grows downwards.
struct Box {
    long left = LONG_MAX, top = LONG_MAX, right = LONG_MIN, bottom = LONG_MIN;
    bool empty() const { return left >= right || top >= bottom; }
    long width() const { return right - left; }
    long height() const { return bottom - top; }
    void add(const Box& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
};

struct PlacedLine {
    PangoLayoutLine* line;     // owned by the layout
    long x = 0, baseline = 0;  // where the line starts, its ink centred on x = 0
};

struct Layout {
    TextLayout text;
    std::vector<PlacedLine> lines;
    Box ink;
};

bool lay_out(PangoContext* context, const PangoFontDescription* font, const std::string& text,
             int pixels, Layout& layout) {
    layout = {};
    layout.text.reset(pango_layout_new(context));
    Description sized(pango_font_description_copy(font));
    if (!layout.text || !sized) return false;
    pango_font_description_set_absolute_size(sized.get(), double(pixels) * PANGO_SCALE);
    pango_layout_set_font_description(layout.text.get(), sized.get());
    pango_layout_set_text(layout.text.get(), text.c_str(), int(text.size()));
    PangoLayoutIter* iter = pango_layout_get_iter(layout.text.get());
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle ink{}, logical{};
        pango_layout_line_get_extents(line, &ink, &logical);
        if (ink.width <= 0 || ink.height <= 0) continue;
        const long baseline = pango_layout_iter_get_baseline(iter);
        const long x = -(long(ink.x) + ink.width / 2);
        layout.lines.push_back({line, x, baseline});
        layout.ink.add(
            {x + ink.x, baseline + ink.y, x + ink.x + ink.width, baseline + ink.y + ink.height});
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return true;
}

// Coverage 0-255 of the picture, the layout's ink centred in it.
std::vector<uint8_t> draw_coverage(const Layout& layout, int width, int height) {
    std::vector<uint8_t> coverage(std::size_t(width) * std::size_t(height), 0);
    FT_Bitmap bitmap{};
    bitmap.rows = unsigned(height);
    bitmap.width = unsigned(width);
    bitmap.pitch = width;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    const long dx = long(width) * PANGO_SCALE / 2;
    const long dy = long(height) * PANGO_SCALE / 2 - (layout.ink.top + layout.ink.bottom) / 2;
    for (const PlacedLine& placed : layout.lines)
        pango_ft2_render_layout_line_subpixel(&bitmap, placed.line, int(dx + placed.x),
                                              int(dy + placed.baseline));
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

bool check_font(const std::string& name, std::string& error) {
    switch (check_font_name(name)) {
    case FontNameCheck::Installed: return true;
    case FontNameCheck::Unreadable: error = "cannot read the font name \"" + name + "\""; break;
    case FontNameCheck::Missing:
        error = "no font named \"" + name + "\" is installed (fc-list shows the installed fonts)";
        break;
    }
    return false;
}

}  // namespace

bool render_text_depth(const TextRequest& request, DepthImage& image, std::string& error) {
    if (request.text.size() > kMaxCharacters) {
        error = "the text is longer than " + std::to_string(kMaxCharacters) + " characters";
        return false;
    }
    if (!check_font(request.font, error)) return false;
    const Description font(font_description(request.font));
    const FontMap font_map(pango_ft2_font_map_new());
    if (!font || !font_map) {
        error = "the font library cannot start";
        return false;
    }
    pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(font_map.get()), 72, 72);
    pango_fc_font_map_set_default_substitute(PANGO_FC_FONT_MAP(font_map.get()), unhinted, nullptr,
                                             nullptr);
    const Context context(pango_font_map_create_context(font_map.get()));
    pango_context_set_round_glyph_positions(context.get(), FALSE);

    const std::string text = layout_text(request.text);
    Layout layout;
    if (!lay_out(context.get(), font.get(), text, kReferencePixels, layout) || layout.ink.empty()) {
        error = "the text has nothing to draw";
        return false;
    }
    const int margin = picture_margin(request.width, request.height);
    const double room_x = double(std::max(1, request.width - 2 * margin)) * PANGO_SCALE;
    const double room_y = double(std::max(1, request.height - 2 * margin)) * PANGO_SCALE;
    const double scale =
        std::min(room_x / double(layout.ink.width()), room_y / double(layout.ink.height()));
    const int pixels = std::clamp(int(kReferencePixels * scale), 1, 4 * kMaxSide);
    if (!lay_out(context.get(), font.get(), text, pixels, layout) || layout.ink.empty()) {
        error = "the text is too small to draw at this picture size";
        return false;
    }
    image.reset(request.width, request.height);
    coverage_to_depth(draw_coverage(layout, request.width, request.height), request.bevel, image);
    return true;
}

}  // namespace depthmap
