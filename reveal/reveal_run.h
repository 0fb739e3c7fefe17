// tervix-reveal as a function: parses the arguments, reads the stereogram, reveals it and
// writes the result.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace reveal {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// `args` are the arguments after the program name. Help and version go to `out`, messages to
// `err`. Returns the exit status.
int run_reveal(std::span<const std::string_view> args, std::FILE* out, std::FILE* err);

}  // namespace reveal
