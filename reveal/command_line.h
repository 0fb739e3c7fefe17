// The command line of tervix-reveal.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/program_lines.h"
#include "reveal/reveal_depth.h"

namespace reveal {

struct RevealCommand {
    std::string stereogram;
    std::string output;
    RevealOptions options;
    bool difference = false;
};

using cli::ParseOutcome;

// Parses the arguments after the program name. Options take their value as the next argument or
// after "="; "--" ends the options. On Error, `error` says why.
ParseOutcome parse_command_line(std::span<const std::string_view> args, RevealCommand& command,
                                std::string& error);

std::string_view usage_text();

}  // namespace reveal
