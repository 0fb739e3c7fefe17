#include "reveal/reveal_run.h"

#include <array>
#include <string>

#include "cli/destination_check.h"
#include "reveal/command_line.h"
#include "reveal/picture_file.h"
#include "reveal/reveal_depth.h"

namespace reveal {
namespace {

constexpr std::string_view kProgramName = "tervix-reveal";

}  // namespace

int run_reveal(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
    RevealCommand command;
    std::string error;
    const ParseOutcome outcome = parse_command_line(args, command, error);
    if (const auto status =
            cli::answer_parse({kProgramName, usage_text()}, outcome, error, out, err))
        return *status;
    constexpr std::array<std::string_view, 1> kWritten = {".png"};
    if (const auto refusal = cli::destination_refusal(command.output, {kWritten},
                                                      cli::standard_output_is_terminal())) {
        cli::print_error(err, kProgramName, *refusal);
        return cli::kExitUsage;
    }
    GreyPicture stereogram, result;
    RevealResult found;
    const RevealOptions options{.pattern_width = command.pattern_width};
    const bool made =
        load_grey_picture(command.stereogram, stereogram, error) &&
        (command.difference ? difference_view(stereogram, options, result, found, error)
                            : reveal_depth(stereogram, options, result, found, error));
    if (!made) {
        cli::print_file_error(err, kProgramName, command.stereogram, error);
        return kExitFailure;
    }
    if (!save_grey_picture(command.output, result, error)) {
        cli::print_error(err, kProgramName, error);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace reveal
