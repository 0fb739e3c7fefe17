// The command-line options of animations, kept apart from the others: --start-number, --fps and
// --fresh-dots.
#pragma once

#include <string>
#include <string_view>

#include "animation/animation_run.h"

namespace batch {

inline constexpr std::string_view kAnimationUsage =
    "\n"
    "Animations: a SOURCE with a number field (depth_%04d.tga, depth_%d.bmp) is a sequence of\n"
    "frames, up to the first missing number. DESTINATION is then numbered too (one picture per\n"
    "frame), a .gif, or a .mp4, .webm or .mkv video (made by the ffmpeg program). A numbered\n"
    "--background gives each frame the background of its number.\n"
    "  --start-number N    first frame (default: 0, or 1 when there is no frame 0)\n"
    "  --fps N             frames per second of a GIF (1-50) or video (1-120), default 12\n"
    "  --fresh-dots        each frame goes on with the random sequence where the last one left\n"
    "                      it (shimmering dots); by default every frame starts from the seed\n";

// Whether `name` is an animation option that takes a value.
bool is_animation_valued_option(std::string_view name);

// Applies one; false with `error` set when the value is not valid.
bool apply_animation_option(std::string_view name, std::string_view value,
                            animation::AnimationOptions& options, std::string& error);

// Applies an animation flag; false when `name` is none.
bool apply_animation_flag(std::string_view name, animation::AnimationOptions& options);

}  // namespace batch
