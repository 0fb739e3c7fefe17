// The command line of tervix-batch: options with their ranges, and the two operands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "animation/animation_run.h"
#include "cli/program_lines.h"
#include "engine/job.h"
#include "engine/settings.h"

namespace batch {

inline constexpr int kMaxSeed = 65535;  // the generator is seeded with a 16-bit value

struct BatchOptions {
    engine::Settings
        settings;  // the start values of the main window unless an option says otherwise
    engine::JobPaths paths;
    uint16_t seed = engine::kStartSeed;
    bool quiet = false;
    bool color_file_given = false;
    bool pattern_width_given = false;
    bool density_given = false;
    bool seed_given = false;
    bool background_given = false;
    animation::AnimationOptions animation;
};

using cli::ParseOutcome;

// Parses the arguments after the program name. Options take their value as the next argument or
// after "=" ("--ppi 300", "--ppi=300"); "--" ends the options. On Error, `error` says why.
ParseOutcome parse_command_line(std::span<const std::string_view> args, BatchOptions& options,
                                std::string& error);

// The usage text that --help prints.
std::string_view usage_text();

}  // namespace batch
