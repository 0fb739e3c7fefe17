// Colour definition file reader.
#include "engine/color_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

namespace engine {
namespace {

struct Keyword {
    std::string_view text;
    ColorLineKind kind;
    int value_count;
};

inline constexpr std::array<Keyword, 4> kKeywords = {{
    {"red", ColorLineKind::Red, 4},
    {"green", ColorLineKind::Green, 4},
    {"blue", ColorLineKind::Blue, 4},
    {"black", ColorLineKind::Background, 3},
}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_blind(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != prefix[i]) return false;
    return true;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One "%d": white space, an optional sign, digits. A number too large for 32 bits saturates
// (it is out of range anyway). Returns false, leaving `text` where it was, when there is none.
bool scan_integer(std::string_view& text, int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min<int64_t>(magnitude * 10 + (text[i] - '0'), int64_t{1} << 32);
    const int64_t signed_value = negative ? -magnitude : magnitude;
    value = static_cast<int32_t>(std::clamp<int64_t>(
        signed_value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    text.remove_prefix(i);
    return true;
}

// Percent of full intensity to 0-255: the smallest integer not below v * 255 / 100, in single
// precision.
int percent_to_level(int percent) {
    return static_cast<int>(std::ceil(static_cast<float>(percent * 255.0 / 100.0)));
}

bool in_percent_range(int32_t value) { return value >= 0 && value <= kMaxPercent; }

// The next line, or piece of a line, as text-mode reading gives it: at most 79 characters, up to
// and including the line end, a carriage return before a line feed dropped. False at the end.
bool read_text_line(std::FILE* file, std::string& line) {
    line.clear();
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n' || line.size() == kColorLineBuffer - 1) break;
    }
    return !line.empty();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void scan_color_line(std::string_view text, ColorLine& line) {
    line.kind = ColorLineKind::Other;
    line.read_count = 0;
    for (const Keyword& keyword : kKeywords) {
        if (!starts_with_blind(text, keyword.text)) continue;
        line.kind = keyword.kind;
        // The character right after the keyword is skipped, whatever it is.
        text.remove_prefix(std::min(text.size(), keyword.text.size() + 1));
        while (line.read_count < keyword.value_count &&
               scan_integer(text, line.values[line.read_count]))
            ++line.read_count;
        return;
    }
}

void apply_color_band(std::array<int16_t, kPaletteSize>& component, int start_value, int end_value,
                      int start_line, int end_line, bool bottom_to_top) {
    const int first = percent_to_level(start_line);
    const int last = percent_to_level(end_line);
    const int from = percent_to_level(start_value);
    const int to = percent_to_level(end_value);
    if (last <= first) return;  // the reader refuses such bands before they get here
    const float step = static_cast<float>(double(to - from) / double(last - first));
    float value = static_cast<float>(from);
    for (int i = first; i <= last; ++i) {
        const int entry = bottom_to_top ? kPaletteSize - 1 - i : i;
        component[entry] = static_cast<int16_t>(std::trunc(value));
        value = static_cast<float>(double(value) + double(step));
    }
}

int16_t read_color_file(Host& host, const char* path, bool bottom_to_top, ColorArrays& colors) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "r"));
    if (!file) {
        const int error = errno;
        host.message_box("Unable to open color file", kColorFileCaption, MessageIcon::Stop);
        host.file_failed(path, error);
        return 0;
    }
    // A background line keeps its colour until a later background line replaces it.
    std::array<int32_t, 3> background{0, 0, 0};
    std::string text;
    text.reserve(kColorLineBuffer);
    while (read_text_line(file.get(), text)) {
        ColorLine line;
        line.values = {0, 0, 0, 1};  // start value, end value, start line, end line
        // The text ends at a NUL byte, as a C string does.
        scan_color_line(std::string_view(text.c_str()), line);
        if (line.kind == ColorLineKind::Other) break;

        std::array<int32_t, 4> band = line.values;
        if (line.kind == ColorLineKind::Background) {
            std::copy_n(line.values.begin(), 3, background.begin());
            band = {0, 0, 0, 1};
        }
        bool in_range = true;
        for (const int32_t value : band) in_range = in_range && in_percent_range(value);
        for (const int32_t value : background) in_range = in_range && in_percent_range(value);
        if (!in_range) {
            host.message_box("Color file values out of range", kColorFileCaption,
                             MessageIcon::Stop);
            return 0;
        }
        if (band[2] >= band[3]) {
            host.message_box("End line must be larger than Start line", kColorFileCaption,
                             MessageIcon::Stop);
            return 0;
        }
        auto* component = line.kind == ColorLineKind::Red     ? &colors.red
                          : line.kind == ColorLineKind::Green ? &colors.green
                          : line.kind == ColorLineKind::Blue  ? &colors.blue
                                                              : nullptr;
        if (component)
            apply_color_band(*component, band[0], band[1], band[2], band[3], bottom_to_top);
    }
    colors.red[0] = static_cast<int16_t>(background[0] * 255 / 100);
    colors.green[0] = static_cast<int16_t>(background[1] * 255 / 100);
    colors.blue[0] = static_cast<int16_t>(background[2] * 255 / 100);
    return 1;
}

}  // namespace engine
