/*
 * Fills the colour arrays for the chosen output style before a destination palette is written.
 * set_up_colors refuses other styles before touching the arrays, then resets them. It then either
 * fills every entry through draw_named_color, or passes the row order from rows_bottom_to_top to
 * read_color_file so that a band measured from the picture's top lands on the matching entries.
 */
#include "engine/color_setup.h"

#include "engine/color_file.h"
#include "engine/named_colors.h"

namespace engine {
namespace {

inline constexpr int kFavouredAcceptAbove = 4096;  // the favoured colour is kept about 7 in 8
inline constexpr int kOtherAcceptAbove = 28672;    // any other colour about 1 in 8

// The colour is drawn again until it passes. The chance value runs 0..32767, so the favoured
// colour passes for 28671 of its 32768 values and any other colour for 4095. The index is always
// 0..15.
int draw_named_color(const Settings& settings, RandomGenerator& random) {
    const bool favour =
        settings.random_background_flag != 0 && settings.random_background_color != 0;
    for (;;) {
        const int color = draw_random(random) & 15;
        if (!favour) return color;
        const int chance = draw_random(random) & 0x7FFF;
        const int needed =
            color == settings.random_background_color ? kFavouredAcceptAbove : kOtherAcceptAbove;
        if (chance > needed) return color;
    }
}

}  // namespace

bool rows_bottom_to_top(const Settings& settings, int source_descriptor) {
    return settings.destination_is_targa == 0 || (source_descriptor & kTopToBottomBit) == 0;
}

void set_up_random_colors(const Settings& settings, ColorArrays& colors, RandomGenerator& random) {
    for (int entry = 0; entry < kPaletteSize; ++entry) {
        const ColorComponents& value =
            kNamedColors[std::size_t(draw_named_color(settings, random))].value;
        colors.red[entry] = value.red;
        colors.green[entry] = value.green;
        colors.blue[entry] = value.blue;
    }
}

int16_t set_up_colors(Host& host, const Settings& settings, int source_descriptor,
                      const char* color_file_path, ColorArrays& colors, RandomGenerator& random) {
    if (settings.output_style != kRandomColor && settings.output_style != kCustomColor) {
        host.message_box("Not RANDOM or COLORFILE mode", kColorFileCaption, MessageIcon::Stop);
        return 0;
    }
    // Needed for Custom Color, where a file may write only some entries; the rest then keep the
    // defaults instead of a previous job's colours.
    reset_color_arrays(colors);
    if (settings.output_style == kRandomColor) {
        set_up_random_colors(settings, colors, random);
        return 1;
    }
    return read_color_file(host, color_file_path, rows_bottom_to_top(settings, source_descriptor),
                           colors);
}

}  // namespace engine
