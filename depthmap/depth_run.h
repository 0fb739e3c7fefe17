// tervix-depth as a function: parses the arguments, makes the depth map and writes it.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

#include "cli/program_lines.h"

namespace depthmap {

using cli::kExitFailure;
using cli::kExitSuccess;
using cli::kExitUsage;

// `args` are the arguments after the program name. Help and version go to `out`, messages to
// `err`. Returns the exit status.
int run_depth(std::span<const std::string_view> args, std::FILE* out, std::FILE* err);

}  // namespace depthmap
