#include "reveal/command_line.h"

#include <vector>

#include "cli/arguments.h"
#include "cli/values.h"
#include "reveal/pattern_width.h"

namespace reveal {
namespace {

constexpr std::string_view kUsage =
    "Usage: tervix-reveal [--pattern-width N] [--difference] STEREOGRAM OUT.png\n"
    "Shows the depth hidden in a random-dot stereogram (PNG, JPEG, BMP or Targa) as a greyscale\n"
    "PNG of the same size, near points bright and the far plane black. Half a pattern width at\n"
    "each side carries no depth and stays black.\n"
    "\n"
    "  --pattern-width N  the pattern width the stereogram was made with, 4-3100 (default: found\n"
    "                     from the picture, where its rows repeat)\n"
    "  --difference       writes the shifted-difference view instead: each pixel minus the pixel\n"
    "                     one repeat to its left, so the background turns black and the hidden\n"
    "                     shapes show as noise\n"
    "  --help  --version\n"
    "\n"
    "Pictures up to 8191 pixels wide take a few seconds; every processor is used.\n"
    "Exit status: 0 on success, 1 when the picture cannot be read, revealed or written, 2 for a\n"
    "bad command line.\n";

bool takes_value(std::string_view name) { return name == "--pattern-width"; }

}  // namespace

std::string_view usage_text() { return kUsage; }

ParseOutcome parse_command_line(std::span<const std::string_view> args, RevealCommand& command,
                                std::string& error) {
    std::vector<std::string_view> operands;
    cli::ArgumentWalk walk{args};
    for (cli::Argument arg; cli::next_argument(walk, takes_value, arg);) {
        switch (arg.kind) {
        case cli::ArgumentKind::Help: return ParseOutcome::Help;
        case cli::ArgumentKind::Version: return ParseOutcome::Version;
        case cli::ArgumentKind::Operand: operands.push_back(arg.text); break;
        case cli::ArgumentKind::MissingValue:
            error = "option --pattern-width needs a value";
            return ParseOutcome::Error;
        case cli::ArgumentKind::Option:
            if (arg.text == "--difference") {
                command.difference = true;
            } else if (arg.name == "--pattern-width") {
                const auto width = cli::parse_number(*arg.value, kMinRepeat, kMaxRepeat);
                if (!width) {
                    error = "bad value for --pattern-width: \"" + std::string(*arg.value) +
                            "\" (4-3100)";
                    return ParseOutcome::Error;
                }
                command.pattern_width = *width;
            } else {
                error = "unknown option " + std::string(arg.text);
                return ParseOutcome::Error;
            }
            break;
        }
    }
    if (operands.size() != 2) {
        error = operands.size() < 2 ? "give the stereogram and the output file"
                                    : "too many files given";
        return ParseOutcome::Error;
    }
    command.stereogram = std::string(operands[0]);
    command.output = std::string(operands[1]);
    return ParseOutcome::Run;
}

}  // namespace reveal
