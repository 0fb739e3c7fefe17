/*
 * Turns tervix-reveal's arguments into a RevealCommand. A generic walker from cli splits the
 * arguments into options, values and operands, and asks takes_value which options consume a value.
 * Flag options set fields directly. Numeric options are looked up in a table, checked against
 * their bounds and stored through a member pointer. Exactly two operands become the stereogram and
 * output paths. Help and version end parsing at once, and the first error stops it with a message
 * in error.
 */
#include "reveal/command_line.h"

#include <vector>

#include "cli/arguments.h"
#include "cli/values.h"
#include "engine/settings.h"
#include "reveal/separation_survey.h"

namespace reveal {
namespace {

constexpr std::string_view kUsage =
    "Usage: tervix-reveal [OPTIONS] STEREOGRAM OUT.png|OUT.tga\n"
    "Shows the depth hidden in a random-dot stereogram (PNG, JPEG, BMP or Targa) as a depth map\n"
    "of the same size: a 16-bit grey PNG, near points bright and the far plane black, or an 8-bit\n"
    "grey Targa for a name ending in .tga. The strips at the two sides that hold no whole pair\n"
    "stay black. A picture with no repeating pattern is refused.\n"
    "\n"
    "  --pattern-width N  the pattern width the stereogram was made with, 4-3100 (default: found\n"
    "                     from the picture)\n"
    "  --depth-factor N   the depth factor it was made with, 1-100, and\n"
    "  --ppi N            its pixels per inch, 10-4000: with either, depth comes back through the\n"
    "                     separation rule these give (default: the rule's defaults, 50 and 80,\n"
    "                     where the picture looks made by tervix-batch, else depth drawn linearly\n"
    "                     from the separations)\n"
    "  --converging       the picture is made for eyes that converge (crossed); --diverging: for\n"
    "                     eyes that diverge (default: told from the picture, whose background "
    "lies\n"
    "                     around its border)\n"
    "  --difference       writes the shifted-difference view instead (8-bit grey): each pixel "
    "minus\n"
    "                     the pixel one background separation to its left, so the background "
    "turns\n"
    "                     black and the hidden shapes show as noise\n"
    "  --help  --version\n"
    "\n"
    "Exit status: 0 on success, 1 when the picture cannot be read, holds no stereogram, or the\n"
    "result cannot be written, 2 for a bad command line.\n";

// One integer option: its name, the RevealOptions member it fills, and the bounds its value must
// lie within.
struct NumberOption {
    std::string_view name;
    int RevealOptions::*field;
    int low, high;
};

// This one table drives both takes_value and value parsing, so a new numeric option needs only a
// new entry here.
constexpr NumberOption kNumbers[] = {
    {"--pattern-width", &RevealOptions::pattern_width, kMinSeparation, kMaxSeparation},
    {"--depth-factor", &RevealOptions::depth_factor, engine::kMinDepthFactor,
     engine::kMaxDepthFactor},
    {"--ppi", &RevealOptions::pixels_per_inch, engine::kMinPixelsPerInch,
     engine::kMaxPixelsPerInch},
};

// Returns null for any name missing from the table, including the flag options.
const NumberOption* number_option(std::string_view name) {
    for (const NumberOption& option : kNumbers)
        if (option.name == name) return &option;
    return nullptr;
}

// Only numeric options consume a value. After a flag such as --difference, the next argument stays
// an operand.
bool takes_value(std::string_view name) { return number_option(name) != nullptr; }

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
        // Operands are only counted after the loop, so they may come before, between or after
        // options.
        case cli::ArgumentKind::Operand: operands.push_back(arg.text); break;
        case cli::ArgumentKind::MissingValue:
            error = "option " + std::string(arg.name) + " needs a value";
            return ParseOutcome::Error;
        case cli::ArgumentKind::Option:
            if (arg.text == "--difference") {
                command.difference = true;
            } else if (arg.text == "--converging" || arg.text == "--diverging") {
                // A later viewing flag overrides an earlier one: "--converging --diverging" leaves
                // Diverging.
                command.options.viewing =
                    arg.text == "--converging" ? Viewing::Converging : Viewing::Diverging;
            } else if (const NumberOption* option = number_option(arg.name)) {
                // The value is checked against the option's bounds. On failure, the message names
                // the option, the raw text and the range, in the form: bad value for --ppi: "5"
                // (low-high).
                const auto value = cli::parse_number(*arg.value, option->low, option->high);
                if (!value) {
                    error = "bad value for " + std::string(option->name) + ": \"" +
                            std::string(*arg.value) + "\" (" + std::to_string(option->low) + "-" +
                            std::to_string(option->high) + ")";
                    return ParseOutcome::Error;
                }
                // The member pointer writes to the field named in the table. If an option is
                // repeated, its last value wins.
                command.options.*(option->field) = *value;
            } else {
                error = "unknown option " + std::string(arg.text);
                return ParseOutcome::Error;
            }
            break;
        }
    }
    // With zero or one operand the message asks for both files, and with three or more it says too
    // many were given.
    if (operands.size() != 2) {
        error = operands.size() < 2 ? "give the stereogram and the output file"
                                    : "too many files given";
        return ParseOutcome::Error;
    }
    // The views point into args. The paths are copied into owned strings so the command does not
    // depend on args staying alive.
    command.stereogram = std::string(operands[0]);
    command.output = std::string(operands[1]);
    return ParseOutcome::Run;
}

}  // namespace reveal
