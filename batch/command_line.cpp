// tervix-batch command-line parsing. Every number is checked against the range the main window's
// fields accept; anything unknown or out of range is refused with a message that names it.
#include "batch/command_line.h"

#include <array>
#include <optional>

#include "batch/animation_options.h"
#include "cli/arguments.h"
#include "cli/values.h"
#include "engine/file_kinds.h"
#include "engine/generate_check.h"
#include "engine/named_colors.h"

namespace batch {
namespace {

using engine::Settings;

// The ranges printed here are plain text and are not derived from the engine constants that
// kNumberOptions checks against, so a changed limit must be changed here as well.
constexpr std::string_view kUsage =
    "Usage: tervix-batch [OPTIONS] SOURCE DESTINATION\n"
    "Makes a random-dot stereogram of the depth image SOURCE (a PNG or JPEG picture, a 16-colour\n"
    "BMP or a Targa file) into DESTINATION: a PNG when its name ends in .png, for any source;\n"
    "else a file of the source's type, which its name must show: a Targa, PNG or JPEG source\n"
    "needs a name whose extension starts with .tga, a BMP source a BMP name (out.bmp); for a\n"
    "Dual-Image stereogram the background's type stands in for the source's. A SOURCE \"-\" is\n"
    "read from standard input; a DESTINATION \"-\" is a PNG written to standard output.\n"
    "\n"
    "  --style bw|random|custom|dual     output style (default bw)\n"
    "  --pattern-width N   10-3000, default 60      --density N       1-99, default 50\n"
    "  --depth-factor N    1-100, default 50        --ppi N           10-4000, default 80\n"
    "  --channel red|green|blue                     depth channel of colour sources (default red)\n"
    "  --invert                 near and far swapped (for depth maps that show near as dark)\n"
    "  --guide-dots  --converging  --maximize-depth  --filter\n"
    "  --oversample N      1-8, default 1: links and colours each line N times as wide, from\n"
    "                      the depth at full precision, and writes each pixel as the mean of its\n"
    "                      N sub-pixels (a true-colour or grey picture: Targa or PNG "
    "destinations)\n"
    "  --hidden-surfaces   links only the points both eyes can see, each link centred on its "
    "point\n"
    "  --color-file PATH        colour definition file (Custom Color RDS)\n"
    "  --background PATH        background image (Dual-Image Stereogram)\n"
    "  --random-background NAME one of the 16 named colours, case-blind: sets the random "
    "background\n"
    "                           colour and its flag, as leaving the colour editor with Cancel "
    "does\n"
    "  --seed N                 start of the random sequence (default 875)\n"
    "  --quiet  --help  --version\n"
    "\n"
    "Exit status: 0 on success, 1 after an error of the job, 2 for a bad command line.\n";

// One option whose value must be a whole number within [low, high]; the number is stored in the
// int16_t member of Settings that field points to.
struct NumberOption {
    std::string_view name;
    int16_t Settings::*field;
    int low, high;
};

// Searched by exact name in apply_valued_option and takes_value. The value is cast to int16_t
// after the range check, so each high bound must fit in int16_t.
constexpr std::array<NumberOption, 5> kNumberOptions = {{
    {"--pattern-width", &Settings::pattern_width, engine::kMinPatternWidth,
     engine::kMaxPatternWidth},
    {"--density", &Settings::pixel_density, engine::kMinDensity, engine::kMaxDensity},
    {"--depth-factor", &Settings::depth_factor, engine::kMinDepthFactor, engine::kMaxDepthFactor},
    {"--ppi", &Settings::pixels_per_inch, engine::kMinPixelsPerInch, engine::kMaxPixelsPerInch},
    {"--oversample", &Settings::oversample, 1, engine::kMaxOversample},
}};

// A flag that sets its Settings member to 1. Nothing clears it, so repeating a flag changes
// nothing.
struct FlagOption {
    std::string_view name;
    int16_t Settings::*field;
};

constexpr std::array<FlagOption, 6> kFlagOptions = {{
    {"--invert", &Settings::invert_depth},
    {"--guide-dots", &Settings::guide_dots},
    {"--converging", &Settings::converging},
    {"--maximize-depth", &Settings::maximize_depth},
    {"--filter", &Settings::filter},
    {"--hidden-surfaces", &Settings::hidden_surfaces},
}};

using Word = cli::Choice<int16_t>;

constexpr std::array<Word, 4> kStyles = {{
    {"bw", engine::kBlackWhite},
    {"random", engine::kRandomColor},
    {"custom", engine::kCustomColor},
    {"dual", engine::kDualImage},
}};

constexpr std::array<Word, 3> kChannels = {{
    {"red", engine::kChannelRed},
    {"green", engine::kChannelGreen},
    {"blue", engine::kChannelBlue},
}};

// Builds the message for a number outside its range; for example, range_error("--seed", 0, 65535)
// gives "--seed needs a number from 0 to 65535".
std::string range_error(std::string_view name, int low, int high) {
    return std::string(name) + " needs a number from " + std::to_string(low) + " to " +
           std::to_string(high);
}

// Applies one option that takes a value. False with `error` set when the value is not valid.
bool apply_valued_option(std::string_view name, std::string_view value, BatchOptions& options,
                         std::string& error) {
    // A repeated number option keeps its last value, while the given flags only ever turn on.
    // check_combination therefore sees that --pattern-width or --density appeared at all, even
    // when the value equals the default.
    for (const NumberOption& option : kNumberOptions) {
        if (name != option.name) continue;
        const auto number = cli::parse_number(value, option.low, option.high);
        if (!number) {
            error = range_error(name, option.low, option.high);
            return false;
        }
        options.settings.*option.field = static_cast<int16_t>(*number);
        options.pattern_width_given |= name == "--pattern-width";
        options.density_given |= name == "--density";
        return true;
    }
    // --style and --channel share one path: the choice table, the error text and the Settings
    // member are all picked by the same name test.
    if (name == "--style" || name == "--channel") {
        const auto word = name == "--style" ? cli::find_choice(kStyles, value)
                                            : cli::find_choice(kChannels, value);
        if (!word) {
            error = std::string(name) + (name == "--style" ? " must be bw, random, custom or dual"
                                                           : " must be red, green or blue");
            return false;
        }
        (name == "--style" ? options.settings.output_style : options.settings.depth_channel) =
            *word;
        return true;
    }
    if (name == "--seed") {
        // The range is that of uint16_t, so the cast below keeps the value unchanged.
        const auto number = cli::parse_number(value, 0, kMaxSeed);
        if (!number) {
            error = range_error(name, 0, kMaxSeed);
            return false;
        }
        options.seed = static_cast<uint16_t>(*number);
        options.seed_given = true;
        return true;
    }
    if (name == "--random-background") {
        // A negative result means an unknown name; the error then lists every name in
        // kNamedColors, in table order.
        const int color = engine::find_named_color(value);
        if (color < 0) {
            error = "--random-background must be one of the named colours:";
            for (const engine::NamedColor& named : engine::kNamedColors)
                error += " " + std::string(named.name);
            return false;
        }
        options.settings.random_background_color = static_cast<int16_t>(color);
        // check_combination tests this flag to refuse --random-background outside --style random.
        options.settings.random_background_flag = 1;
        return true;
    }
    if (name == "--color-file") {
        // The path is stored as given; color_file_given is what check_combination tests.
        options.paths.color_file = value;
        options.color_file_given = true;
        return true;
    }
    // Every name that reaches this function passed takes_value. Once the animation names are
    // handled, the only one left is --background, which the last lines assume.
    if (is_animation_valued_option(name))
        return apply_animation_option(name, value, options.animation, error);
    options.paths.background = value;  // --background
    options.background_given = true;
    return true;
}

// Must name exactly the options that apply_valued_option handles. A name listed here but not
// handled there would fall into the --background branch. A name handled there but missing here
// would be treated as a flag and refused as unknown.
bool takes_value(std::string_view name) {
    for (const NumberOption& option : kNumberOptions)
        if (name == option.name) return true;
    return name == "--style" || name == "--channel" || name == "--seed" ||
           name == "--random-background" || name == "--color-file" || name == "--background" ||
           is_animation_valued_option(name);
}

// Returns false for any name that is not a Settings flag, --quiet or an animation flag;
// parse_command_line reports such a name as unknown.
bool apply_flag(std::string_view name, BatchOptions& options) {
    for (const FlagOption& option : kFlagOptions) {
        if (name != option.name) continue;
        options.settings.*option.field = 1;
        return true;
    }
    if (name == "--quiet") {
        options.quiet = true;
        return true;
    }
    return apply_animation_flag(name, options.animation);
}

// Checks that concern the options together, once all are read.
bool check_combination(const BatchOptions& options, std::string& error) {
    // Runs once every option has been read, so the order of the options on the command line never
    // changes these results.
    const int16_t style = options.settings.output_style;
    // The destination kinds come from the DESTINATION name and are set just before this runs. For
    // example, --oversample 2 with out.bmp is refused, while with out.png it passes.
    if (options.settings.oversample > 1 && !options.settings.destination_is_targa &&
        !options.settings.destination_is_png) {
        error =
            "--oversample makes a true-colour picture: DESTINATION must be a Targa (.tga) or PNG "
            "(.png) file";
        return false;
    }
    if (style == engine::kCustomColor && !options.color_file_given) {
        error = "--style custom needs --color-file PATH";
        return false;
    }
    if (style == engine::kDualImage) {
        // This tests the path itself rather than background_given.
        if (options.paths.background.empty()) {
            error = "--style dual needs --background PATH";
            return false;
        }
        // This goes by the given flags, so passing the default value explicitly is refused as
        // well.
        if (options.pattern_width_given || options.density_given) {
            error =
                "--pattern-width and --density do not apply to --style dual: the background "
                "decides the pattern";
            return false;
        }
    }
    // Options that the chosen style never reads would be dropped without a word.
    const struct {
        bool given;
        bool used;
        std::string_view text;
    } unused[] = {
        {options.background_given, style == engine::kDualImage,
         "--background applies only to --style dual"},
        {options.color_file_given, style == engine::kCustomColor,
         "--color-file applies only to --style custom"},
        {options.settings.random_background_flag != 0, style == engine::kRandomColor,
         "--random-background applies only to --style random"},
        {options.density_given, style != engine::kRandomColor,
         "--density does not apply to --style random, which colours every dot"},
        // The Dual-Image Stereogram takes every dot from the background: it draws no random
        // numbers and has no guide dots.
        {options.seed_given, style != engine::kDualImage,
         "--seed does not apply to --style dual, which draws no random dots"},
        {options.animation.fresh_dots, style != engine::kDualImage,
         "--fresh-dots does not apply to --style dual, which draws no random dots"},
        {options.settings.guide_dots != 0, style != engine::kDualImage,
         "--guide-dots does not apply to --style dual"},
    };
    // The first entry whose option was given but is not read by the style decides the message, so
    // the order of the table matters when several apply.
    for (const auto& option : unused) {
        if (option.given && !option.used) {
            error = option.text;
            return false;
        }
    }
    // check_animation_options returns an empty text when the animation options fit together, and
    // that empty text also overwrites the error.
    error = animation::check_animation_options(options.animation, options.paths);
    return error.empty();
}

}  // namespace

// The string is a function-local static, so the view returned stays valid for the rest of the
// program.
std::string_view usage_text() {
    // The animation options after the others; made on first use, not at every start.
    static const std::string full = std::string(kUsage) + std::string(kAnimationUsage);
    return full;
}

ParseOutcome parse_command_line(std::span<const std::string_view> args, BatchOptions& options,
                                std::string& error) {
    // Exactly two operands, SOURCE then DESTINATION; a third one is refused as soon as it appears.
    std::array<std::string_view, 2> operands;
    std::size_t operand_count = 0;
    cli::ArgumentWalk walk{args, true};
    // takes_value tells the walk which names use a value, so in "--ppi 300" the 300 is not read as
    // an operand.
    for (cli::Argument arg; cli::next_argument(walk, takes_value, arg);) {
        switch (arg.kind) {
        // Help and version end parsing at once, before the operands or the combination checks, so
        // "--help" on its own still succeeds.
        case cli::ArgumentKind::Help: return ParseOutcome::Help;
        case cli::ArgumentKind::Version: return ParseOutcome::Version;
        case cli::ArgumentKind::MissingValue:
            error = std::string(arg.name) + " needs a value";
            return ParseOutcome::Error;
        case cli::ArgumentKind::Operand:
            if (operand_count == operands.size()) {
                error = "too many operands: '" + std::string(arg.text) + "'";
                return ParseOutcome::Error;
            }
            operands[operand_count++] = arg.text;
            break;
        case cli::ArgumentKind::Option:
            if (takes_value(arg.name)) {
                if (!apply_valued_option(arg.name, *arg.value, options, error))
                    return ParseOutcome::Error;
            } else if (arg.value || !apply_flag(arg.name, options)) {
                error = "unknown option '" + std::string(arg.text) + "'";
                return ParseOutcome::Error;
            }
            break;
        }
    }
    // Missing operands are reported only after every option has been read, so an earlier option
    // error is the one shown.
    if (operand_count < operands.size()) {
        error = operand_count == 0 ? "missing SOURCE and DESTINATION" : "missing DESTINATION";
        return ParseOutcome::Error;
    }
    options.paths.source = operands[0];
    options.paths.destination = operands[1];
    // Both fields depend on the name alone and must be set before check_combination, whose
    // --oversample test reads them.
    options.settings.destination_is_targa = engine::is_targa_name(operands[1]) ? 1 : 0;
    options.settings.destination_is_png = engine::names_png_destination(operands[1]) ? 1 : 0;
    return check_combination(options, error) ? ParseOutcome::Run : ParseOutcome::Error;
}

}  // namespace batch
