// The checks the main window's Generate makes before it starts a job, with its messages.
#pragma once

#include <optional>
#include <string_view>

#include "engine/job.h"
#include "engine/settings.h"

namespace batch {

inline constexpr std::string_view kGenerateCaption = "TERVIX";

// The message that stops a Generate, or nothing when the job may run: the three paths must
// differ (exact text; two empty paths are equal), and the destination's type must be the
// source's (for the Dual-Image Stereogram, the background's). Types go by the ".tga" extension.
std::optional<std::string_view> generate_check(const engine::Settings& settings,
                                               const engine::JobPaths& paths);

}  // namespace batch
