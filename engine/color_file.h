// Colour definition files (.klr): plain text, one band or background line per line. A band line
// ("red", "green" or "blue", one separator, then start value, end value, start line, end line,
// all percentages) says how a colour component changes from the top of the picture to the
// bottom; the background line ("black" and three percentages) gives palette entry 0.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/color_arrays.h"
#include "engine/host.h"

namespace engine {

inline constexpr int kColorLineBuffer = 80;  // a line is read in pieces of at most 79 characters
inline constexpr int kMaxPercent = 100;

inline constexpr std::string_view kColorFileCaption = "Color File Error";

enum class ColorLineKind { Red, Green, Blue, Background, Other };

// One line as the reader sees it: the keyword, and the numbers that a formatted scan of up to
// four ("%d %d %d %d") or three integers reads from the text one character after the keyword.
struct ColorLine {
    ColorLineKind kind = ColorLineKind::Other;
    std::array<int32_t, 4> values{};  // values not read keep what the caller put here
    int read_count = 0;
};

// Recognises the keyword (case-blind prefix "red", "green", "blue", "black", in that order) and
// scans the numbers over the values already in `line.values`.
void scan_color_line(std::string_view text, ColorLine& line);

// Writes one band into a component: the four percentages become 0-255 values, and the entries
// from the start line's index to the end line's index get values in equal steps (single
// precision). Rows stored bottom to top take the band mirrored (entry 255 - i).
void apply_color_band(std::array<int16_t, kPaletteSize>& component, int start_value, int end_value,
                      int start_line, int end_line, bool bottom_to_top);

// Reads the file and applies it to the colour arrays: the bands line by line, then entry 0 from
// the last background line (black when there is none). Reading stops at the end of the file or
// at the first line that starts with no keyword. Returns 1, or 0 after one message box with the
// caption "Color File Error" (the bands of earlier lines stay applied).
int16_t read_color_file(Host& host, const char* path, bool bottom_to_top, ColorArrays& colors);

}  // namespace engine
