// The sixteen named colours: Random Color output draws its dots from them by index, and the
// colour file editor lists them and writes their percentages into colour files. The percentages
// are not derived from the 0-255 values ("LtGrey" is 75 percent but 192, not 191).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

inline constexpr int kNamedColorCount = 16;
inline constexpr int kMaxColorNameLength = 9;

// Red, green and blue of one colour.
struct ColorComponents {
    int16_t red;
    int16_t green;
    int16_t blue;
};

struct NamedColor {
    std::string_view name;
    ColorComponents percent;  // of full intensity, as written into colour files
    ColorComponents value;    // 0-255, for the swatches and for Random Color output
};

inline constexpr std::array<NamedColor, kNamedColorCount> kNamedColors = {{
    {"Black", {0, 0, 0}, {0, 0, 0}},
    {"LtRed", {100, 0, 0}, {255, 0, 0}},
    {"LtGreen", {0, 100, 0}, {0, 255, 0}},
    {"LtYellow", {100, 100, 0}, {255, 255, 0}},
    {"LtBlue", {0, 0, 100}, {0, 0, 255}},
    {"LtMagenta", {100, 0, 100}, {255, 0, 255}},
    {"LtCyan", {0, 100, 100}, {0, 255, 255}},
    {"White", {100, 100, 100}, {255, 255, 255}},
    {"Grey", {50, 50, 50}, {128, 128, 128}},
    {"Red", {50, 0, 0}, {128, 0, 0}},
    {"Green", {0, 50, 0}, {0, 128, 0}},
    {"Yellow", {50, 50, 0}, {128, 128, 0}},
    {"Blue", {0, 0, 50}, {0, 0, 128}},
    {"Magenta", {50, 0, 50}, {128, 0, 128}},
    {"Cyan", {0, 50, 50}, {0, 128, 128}},
    {"LtGrey", {75, 75, 75}, {192, 192, 192}},
}};

// Index of the colour whose name matches `name` ignoring case, or -1.
constexpr int find_named_color(std::string_view name) {
    for (int i = 0; i < kNamedColorCount; ++i) {
        const std::string_view candidate = kNamedColors[std::size_t(i)].name;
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
