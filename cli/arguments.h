// The walk over a command line: operands, options with their values, --help and --version. An
// option's value follows "=" ("--ppi=300") or, for an option that takes one, is the next
// argument ("--ppi 300"); "--" ends the options, so that what follows is an operand even when it
// starts with a dash. What an option means, and the wording of every message, is the program's.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace cli {

enum class ArgumentKind {
    Operand,
    Option,
    Help,          // "--help"
    Version,       // "--version"
    MissingValue,  // an option that takes a value ended the command line
};

struct Argument {
    ArgumentKind kind = ArgumentKind::Operand;
    std::string_view text;                  // the argument as given
    std::string_view name;                  // an option's name, without "=VALUE"
    std::optional<std::string_view> value;  // an option's value, when it has one
};

// Tells whether the option `name` takes a value.
using TakesValue = bool (*)(std::string_view name);

struct ArgumentWalk {
    std::span<const std::string_view> args;  // the arguments after the program name
    // Whether "-x" is an option (refused by the program unless it knows it) rather than an
    // operand. "-" alone is always an operand.
    bool single_dash_options = false;
    std::size_t next = 0;
    bool options_ended = false;
};

// Reads the next argument (and an option's value from the argument after it) into `argument`;
// false when none is left.
bool next_argument(ArgumentWalk& walk, TakesValue takes_value, Argument& argument);

}  // namespace cli
