/*
 * Parses and applies the animation options of the command line: the valued ones, --start-number
 * and --fps, go through a strict whole-number parse with their own ranges, and the one flag,
 * --fresh-dots, is set when named. The batch parser first asks is_animation_valued_option, then
 * hands the value to apply_animation_option. Any name that reaches apply_animation_option and is
 * not --fps is taken as --start-number.
 */
#include "batch/animation_options.h"

#include <charconv>
#include <climits>
#include <optional>

#include "animation/video_sink.h"

namespace batch {
namespace {

// Accepts only plain decimal digits that fill the whole text. A sign, trailing characters such as
// "12x", or a value outside [low, high] give nothing. The empty test comes first so that text[0]
// is never read on an empty view.
std::optional<int> parse_count(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text[0] == '-' || text[0] == '+' || status != std::errc() ||
        end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

bool is_animation_valued_option(std::string_view name) {
    return name == "--start-number" || name == "--fps";
}

bool apply_animation_option(std::string_view name, std::string_view value,
                            animation::AnimationOptions& options, std::string& error) {
    const bool fps = name == "--fps";
    // For --fps the range is 1 to kMaxVideoFps (120); for --start-number it is 0 to INT_MAX - 1.
    // The error message below names the same bounds.
    const int high = fps ? animation::kMaxVideoFps : INT_MAX - 1;
    const auto number = parse_count(value, fps ? 1 : 0, high);
    if (!number) {
        error = std::string(name) + " needs a number from " + (fps ? "1" : "0") + " to " +
                std::to_string(high);
        return false;
    }
    if (fps) {
        options.fps = *number;
        options.fps_given = true;
    } else {
        options.start_number = *number;
    }
    return true;
}

bool apply_animation_flag(std::string_view name, animation::AnimationOptions& options) {
    if (name != "--fresh-dots") return false;
    options.fresh_dots = true;
    return true;
}

}  // namespace batch
