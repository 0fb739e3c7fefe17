// tervix-batch as a function: parses the arguments, makes the Generate checks and runs the job.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

#include "cli/program_lines.h"

namespace batch {

using cli::kExitSuccess;
using cli::kExitUsage;
inline constexpr int kExitJobError = cli::kExitFailure;

// `args` are the arguments after the program name. Help and version go to `out`, everything
// else to `err`; the progress bar is drawn only when `err_is_terminal`. Returns the exit status.
int run_batch(std::span<const std::string_view> args, std::FILE* out, std::FILE* err,
              bool err_is_terminal);

}  // namespace batch
