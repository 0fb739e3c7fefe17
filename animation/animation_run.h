// Animations: a numbered SOURCE (or one picture) made into numbered pictures, an animated GIF
// or a video. Every frame is the engine's job on that frame's files; see frame_runner.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/host.h"
#include "engine/job.h"
#include "engine/settings.h"

namespace animation {

inline constexpr int kDefaultFps = 12;

struct AnimationOptions {
    std::optional<int> start_number;  // first frame; default the first of 0 and 1 that exists
    int fps = kDefaultFps;
    bool fps_given = false;
    bool fresh_dots = false;
    unsigned threads = 0;  // 0: one per processor
};

enum class AnimationOutput {
    None,      // not an animation: one picture into one picture
    Numbered,  // one picture per frame
    Gif,
    Video,
};

// What the run makes, from the names of its source and destination.
AnimationOutput animation_output(const engine::JobPaths& paths);

// The complaint about options that do not fit the source and destination, or "" when they fit.
std::string check_animation_options(const AnimationOptions& options, const engine::JobPaths& paths);

enum class AnimationResult { Made, Failed, Refused };

// Makes the animation; its messages go to `host`. Refused when the files of a frame fail the
// Generate check (nothing is made), Failed after the messages of any other failure (no output
// is left half made; numbered pictures before a failed frame stay).
AnimationResult run_animation(engine::Host& host, const engine::Settings& settings, uint16_t seed,
                              const engine::JobPaths& paths, const AnimationOptions& options);

}  // namespace animation
