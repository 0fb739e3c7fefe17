/*
 * Prints the fixed lines that all the programs share: usage, version and error lines. Each piece
 * is written by put, and answer_parse turns a parse outcome into an exit status, leaving Run to
 * the caller.
 */
#include "cli/program_lines.h"

namespace cli {
namespace {

// fwrite with an explicit size writes string_views that need not end in a null.
void put(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

std::optional<int> answer_parse(const Program& program, ParseOutcome outcome,
                                std::string_view error, std::FILE* out, std::FILE* err) {
    switch (outcome) {
    case ParseOutcome::Help: put(out, program.usage); return kExitSuccess;
    case ParseOutcome::Version:
        put(out, program.name);
        // TERVIX_VERSION is joined to the literal at compile time, so it has to expand to a string
        // literal.
        put(out, " " TERVIX_VERSION "\n");
        return kExitSuccess;
    // The error goes to `err` first, then a pointer to --help, and the status is kExitUsage (2).
    case ParseOutcome::Error:
        print_error(err, program.name, error);
        put(err, "Try '");
        put(err, program.name);
        put(err, " --help' for more information.\n");
        return kExitUsage;
    case ParseOutcome::Run: break;
    }
    // Run is the only outcome with no status, which tells the caller to go on with the work.
    return std::nullopt;
}

void print_error(std::FILE* err, std::string_view program, std::string_view message) {
    put(err, program);
    put(err, ": ");
    put(err, message);
    put(err, "\n");
}

void print_file_error(std::FILE* err, std::string_view program, std::string_view file,
                      std::string_view reason) {
    put(err, program);
    put(err, ": ");
    put(err, file);
    put(err, ": ");
    put(err, reason);
    put(err, "\n");
}

}  // namespace cli
