/*
 * Runs one reveal command: parses the arguments, checks the output name and kind, refuses to write
 * over the input, checks the memory estimate, then loads the picture and writes either the
 * difference view or the depth map. Every check on the output comes before the picture is read, so
 * a bad name fails before any heavy work. Each failure prints a message and returns an exit
 * status.
 */
#include "reveal/reveal_run.h"

#include <array>
#include <string>

#include "cli/destination_check.h"
#include "engine/generate_check.h"
#include "reveal/command_line.h"
#include "reveal/picture_file.h"
#include "reveal/reveal_depth.h"

namespace reveal {
namespace {

constexpr std::string_view kProgramName = "tervix-reveal";
// No picture may make the program hold more than this.
constexpr uint64_t kMemoryLimit = uint64_t(1) << 30;

// Room left for the program, the libraries and the working rows of the matcher.
constexpr uint64_t kWorkingBytes = uint64_t(96) << 20;

}  // namespace

int run_reveal(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
    RevealCommand command;
    std::string error;
    const ParseOutcome outcome = parse_command_line(args, command, error);
    // When answer_parse yields a status, the run ends with it, whether that means help was printed
    // or the arguments were refused.
    if (const auto status =
            cli::answer_parse({kProgramName, usage_text()}, outcome, error, out, err))
        return *status;
    constexpr std::array<std::string_view, 2> kWritten = {".png", ".tga"};
    if (const auto refusal = cli::destination_refusal(command.output, {kWritten},
                                                      cli::standard_output_is_terminal())) {
        cli::print_error(err, kProgramName, *refusal);
        return cli::kExitUsage;
    }
    const std::optional<OutputKind> kind = output_kind(command.output);
    if (!kind) {
        cli::print_error(err, kProgramName,
                         "the output must be a PNG (.png) or Targa (.tga) file: " + command.output);
        return kExitUsage;
    }
    if (engine::same_file(command.stereogram, command.output)) {
        cli::print_error(err, kProgramName,
                         "the output would replace the stereogram: " + command.output);
        return kExitFailure;
    }
    // The limit leaves 928 MiB for the picture after the working room: a colour picture at 8 bytes
    // a pixel is refused above 121634816 pixels. With no estimate, the check is skipped.
    if (const std::optional<uint64_t> bytes = memory_needed(command.stereogram)) {
        if (*bytes + kWorkingBytes > kMemoryLimit) {
            cli::print_file_error(err, kProgramName, command.stereogram,
                                  "the picture is too large to reveal within 1 GB of memory");
            return kExitFailure;
        }
    }
    GreyPicture stereogram;
    if (!load_grey_picture(command.stereogram, stereogram, error)) {
        cli::print_file_error(err, kProgramName, command.stereogram, error);
        return kExitFailure;
    }
    RevealResult found;
    bool saved = false;
    if (command.difference) {
        GreyPicture view;
        if (!difference_view(stereogram, command.options, view, found, error)) {
            cli::print_file_error(err, kProgramName, command.stereogram, error);
            return kExitFailure;
        }
        saved = save_grey_picture(command.output, *kind, view, error);
    } else {
        DepthMap depth;
        if (!reveal_depth(stereogram, command.options, depth, found, error)) {
            cli::print_file_error(err, kProgramName, command.stereogram, error);
            return kExitFailure;
        }
        // The note appears only when the survey, not the user, chose converging viewing.
        if (found.converging && command.options.viewing == Viewing::Found)
            std::fprintf(err,
                         "%s: %s: made for converging eyes; its depth is shown the right way\n",
                         kProgramName.data(), command.stereogram.c_str());
        // Drops the grey levels before saving, so they are not held alongside the depth map while
        // it is written.
        stereogram = {};
        saved = save_depth_map(command.output, *kind, depth, error);
    }
    // Errors from saving already name the file, so no file name is added.
    if (!saved) {
        cli::print_error(err, kProgramName, error);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace reveal
