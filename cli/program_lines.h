// What the command-line programs print around their work, alike in all of them: the usage for
// --help, "<program> <version>" for --version, and errors as "<program>: <message>" on standard
// error, a file's as "<program>: <file>: <reason>".
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

namespace cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the work failed
inline constexpr int kExitUsage = 2;    // a bad command line

enum class ParseOutcome { Run, Help, Version, Error };

struct Program {
    std::string_view name;   // "tervix-batch"
    std::string_view usage;  // the --help text
};

// Answers a parse that does not run the program: the usage on `out` for Help, the version on
// `out` for Version, and for Error the error and a pointer to --help on `err`. Returns the exit
// status, or nothing for Run.
std::optional<int> answer_parse(const Program& program, ParseOutcome outcome,
                                std::string_view error, std::FILE* out, std::FILE* err);

void print_error(std::FILE* err, std::string_view program, std::string_view message);
void print_file_error(std::FILE* err, std::string_view program, std::string_view file,
                      std::string_view reason);

}  // namespace cli
