// The sixteen named colours: Random Color output draws its dots from them by index, and the
// colour file editor lists them and writes their percentages into colour files. The percentages
// and the 0-255 values are separate tables ("LtGrey" is 75 percent but 192, not 191).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

inline constexpr int kNamedColorCount = 16;
inline constexpr int kMaxColorNameLength = 9;

using ColorTable = std::array<int16_t, kNamedColorCount>;

inline constexpr std::array<std::string_view, kNamedColorCount> kColorNames = {
    "Black", "LtRed", "LtGreen", "LtYellow", "LtBlue", "LtMagenta", "LtCyan", "White",
    "Grey",  "Red",   "Green",   "Yellow",   "Blue",   "Magenta",   "Cyan",   "LtGrey",
};

// Percent of full intensity, as written into colour files.
inline constexpr ColorTable kColorPercentRed = {0,  100, 0, 100, 0, 100, 0, 100,
                                                50, 50,  0, 50,  0, 50,  0, 75};
inline constexpr ColorTable kColorPercentGreen = {0,  0, 100, 100, 0, 0, 100, 100,
                                                  50, 0, 50,  50,  0, 0, 50,  75};
inline constexpr ColorTable kColorPercentBlue = {0,  0, 0, 0, 100, 100, 100, 100,
                                                 50, 0, 0, 0, 50,  50,  50,  75};

// 0-255 values, for the swatches and for Random Color output.
inline constexpr ColorTable kColorRed = {0,   255, 0, 255, 0, 255, 0, 255,
                                         128, 128, 0, 128, 0, 128, 0, 192};
inline constexpr ColorTable kColorGreen = {0,   0, 255, 255, 0, 0, 255, 255,
                                           128, 0, 128, 128, 0, 0, 128, 192};
inline constexpr ColorTable kColorBlue = {0,   0, 0, 0, 255, 255, 255, 255,
                                          128, 0, 0, 0, 128, 128, 128, 192};

// Index of the colour whose name matches `name` ignoring case, or -1.
constexpr int find_named_color(std::string_view name) {
    for (int i = 0; i < kNamedColorCount; ++i) {
        const std::string_view candidate = kColorNames[i];
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (std::size_t c = 0; c < name.size() && same; ++c) {
            const auto lower = [](char ch) {
                return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
            };
            same = lower(candidate[c]) == lower(name[c]);
        }
        if (same) return i;
    }
    return -1;
}

}  // namespace engine
