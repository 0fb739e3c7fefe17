// tervix-reveal as a function: parses the arguments, reads the stereogram, reveals it and
// writes the result.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

#include "cli/program_lines.h"

namespace reveal {

using cli::kExitFailure;
using cli::kExitSuccess;
using cli::kExitUsage;

// `args` are the arguments after the program name. Help and version go to `out`, messages to
// `err`. Returns the exit status.
int run_reveal(std::span<const std::string_view> args, std::FILE* out, std::FILE* err);

}  // namespace reveal
