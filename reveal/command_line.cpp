#include "reveal/command_line.h"

#include <charconv>
#include <vector>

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

}  // namespace

std::string_view usage_text() { return kUsage; }

ParseOutcome parse_command_line(std::span<const std::string_view> args, RevealCommand& command,
                                std::string& error) {
    std::vector<std::string_view> operands;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (options_ended || arg.size() < 2 || arg.substr(0, 2) != "--") {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help") {
            return ParseOutcome::Help;
        } else if (arg == "--version") {
            return ParseOutcome::Version;
        } else if (arg == "--difference") {
            command.difference = true;
        } else if (arg == "--pattern-width" || arg.starts_with("--pattern-width=")) {
            std::string_view value;
            if (arg.size() > 15) {
                value = arg.substr(16);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                error = "option --pattern-width needs a value";
                return ParseOutcome::Error;
            }
            int width = 0;
            const auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), width);
            if (problem != std::errc() || end != value.data() + value.size() || width < kMinRepeat ||
                width > kMaxRepeat) {
                error = "bad value for --pattern-width: \"" + std::string(value) + "\" (4-3100)";
                return ParseOutcome::Error;
            }
            command.pattern_width = width;
        } else {
            error = "unknown option " + std::string(arg);
            return ParseOutcome::Error;
        }
    }
    if (operands.size() != 2) {
        error = operands.size() < 2 ? "give the stereogram and the output file" : "too many files given";
        return ParseOutcome::Error;
    }
    command.stereogram = std::string(operands[0]);
    command.output = std::string(operands[1]);
    return ParseOutcome::Run;
}

}  // namespace reveal
