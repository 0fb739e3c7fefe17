/*
 * Tests parse_command_line, which fills a BatchOptions (engine settings, file paths, seed, quiet
 * flag) from the argument list. It returns Run, Help, Version or Error, with a one-line reason in
 * error. The cases fix the defaults and check that usage_text states the same values. They also
 * check that each option reaches its setting, that options the chosen --style never reads are
 * refused rather than ignored, and the exact wording of range, syntax and operand errors.
 * Arguments are handled left to right, so an error met before --help outranks it.
 */
#include "batch/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace batch {
namespace {

ParseOutcome parse(std::vector<std::string_view> args, BatchOptions& options, std::string& error) {
    return parse_command_line(args, options, error);
}

TEST(CommandLine, DefaultsAreTheMainWindowsStartValues) {
    BatchOptions options;
    std::string error;
    ASSERT_EQ(parse({"in.bmp", "out.bmp"}, options, error), ParseOutcome::Run);
    EXPECT_EQ(options.settings.output_style, engine::kBlackWhite);
    EXPECT_EQ(options.settings.pattern_width, 60);
    EXPECT_EQ(options.settings.pixel_density, 50);
    EXPECT_EQ(options.settings.depth_factor, 50);
    EXPECT_EQ(options.settings.pixels_per_inch, 80);
    // destination_is_targa is 0 because out.bmp has the .bmp extension.
    EXPECT_EQ(options.settings.destination_is_targa, 0);
    EXPECT_EQ(options.seed, 875);
    EXPECT_EQ(options.paths.source, "in.bmp");
    EXPECT_EQ(options.paths.destination, "out.bmp");
    // --help states the same values.
    const std::string_view help = usage_text();
    // Each string is a range and default printed by the help, matching the values checked above,
    // so a changed default must be changed in usage_text too.
    for (const std::string_view stated :
         {"10-3000, default 60", "1-99, default 50", "1-100, default 50", "10-4000, default 80",
          "(default 875)"})
        EXPECT_NE(help.find(stated), std::string_view::npos) << stated;
}

TEST(CommandLine, EveryOptionReachesTheSettings) {
    BatchOptions options;
    std::string error;
    // Both the separate and the --name=value forms appear, and numbers sit at the top or bottom of
    // their ranges, showing that the limits are inclusive.
    ASSERT_EQ(parse({"--style",
                     "custom",
                     "--pattern-width=3000",
                     "--density",
                     "1",
                     "--depth-factor",
                     "100",
                     "--ppi",
                     "4000",
                     "--channel",
                     "blue",
                     "--guide-dots",
                     "--converging",
                     "--maximize-depth",
                     "--filter",
                     "--color-file",
                     "c.klr",
                     "--seed",
                     "65535",
                     "--quiet",
                     "--oversample",
                     "8",
                     "--hidden-surfaces",
                     "in.tga",
                     "OUT.TGA"},
                    options, error),
              ParseOutcome::Run)
        << error;
    const engine::Settings& s = options.settings;
    EXPECT_EQ(s.output_style, engine::kCustomColor);
    EXPECT_EQ(s.pattern_width, 3000);
    EXPECT_EQ(s.pixel_density, 1);
    EXPECT_EQ(s.depth_factor, 100);
    EXPECT_EQ(s.pixels_per_inch, 4000);
    EXPECT_EQ(s.depth_channel, engine::kChannelBlue);
    // The four switches are summed so that one check covers them all.
    EXPECT_EQ(s.guide_dots + s.converging + s.maximize_depth + s.filter, 4);
    EXPECT_EQ(s.oversample, 8);
    EXPECT_EQ(s.hidden_surfaces, 1);
    // The uppercase OUT.TGA still counts as Targa, so the extension is matched regardless of case.
    EXPECT_EQ(s.destination_is_targa, 1);
    EXPECT_EQ(options.paths.color_file, "c.klr");
    EXPECT_EQ(options.seed, 65535);
    EXPECT_TRUE(options.quiet);
    // The options of the other styles, each with its style.
    BatchOptions random;
    ASSERT_EQ(
        parse({"--style", "random", "--random-background", "LTGREY", "a", "b"}, random, error),
        ParseOutcome::Run)
        << error;
    // LTGREY is accepted in capitals; the name becomes colour number 15, and the random-background
    // flag becomes 1.
    EXPECT_EQ(random.settings.random_background_color, 15);
    EXPECT_EQ(random.settings.random_background_flag, 1);
    BatchOptions dual;
    ASSERT_EQ(parse({"--style", "dual", "--background", "bg.bmp", "a", "b"}, dual, error),
              ParseOutcome::Run)
        << error;
    EXPECT_EQ(dual.paths.background, "bg.bmp");
}

// An option that the chosen style never reads is a mistake to say, not to drop.
TEST(CommandLine, OptionsTheStyleDoesNotUseAreRefused) {
    const struct {
        std::vector<std::string_view> args;
        const char* reason;  // "" when the options are used
    } cases[] = {
        {{"--background", "bg.bmp", "a", "b"}, "--background applies only to --style dual"},
        {{"--style", "random", "--background", "bg.bmp", "a", "b"},
         "--background applies only to --style dual"},
        {{"--color-file", "c.klr", "a", "b"}, "--color-file applies only to --style custom"},
        {{"--style", "dual", "--background", "g.bmp", "--color-file", "c.klr", "a", "b"},
         "--color-file applies only to --style custom"},
        {{"--random-background", "red", "a", "b"},
         "--random-background applies only to --style random"},
        {{"--style", "custom", "--color-file", "c.klr", "--random-background", "red", "a", "b"},
         "--random-background applies only to --style random"},
        {{"--style", "random", "--density", "20", "a", "b"},
         "--density does not apply to --style random, which colours every dot"},
        {{"--style", "dual", "--background", "g.bmp", "--seed", "3", "a", "b"},
         "--seed does not apply to --style dual, which draws no random dots"},
        {{"--style", "dual", "--background", "g.bmp", "--guide-dots", "a", "b"},
         "--guide-dots does not apply to --style dual"},
        {{"--style", "dual", "--background", "g%d.bmp", "--fresh-dots", "a%d", "b%d"},
         "--fresh-dots does not apply to --style dual, which draws no random dots"},
        {{"--style", "dual", "--background", "g.bmp", "--density", "20", "a", "b"},
         "--pattern-width and --density do not apply to --style dual: the background decides "
         "the pattern"},
        {{"--style", "random", "--random-background", "red", "--seed", "4", "--guide-dots", "a",
          "b"},
         ""},
        {{"--style", "custom", "--color-file", "c.klr", "--density", "20", "a", "b"}, ""},
        {{"--density", "20", "--seed", "9", "--guide-dots", "a", "b"}, ""},
        {{"--style", "dual", "--background", "g.bmp", "--hidden-surfaces", "a", "b"}, ""},
    };
    // An empty reason means parsing must succeed and leave error empty; otherwise it must fail
    // with exactly that reason. Without --style the default black-and-white style applies, so
    // --background or --color-file alone is refused. The accepted cases show that each option is
    // fine under its own style.
    for (const auto& c : cases) {
        BatchOptions options;
        std::string error;
        EXPECT_EQ(parse(c.args, options, error),
                  *c.reason == '\0' ? ParseOutcome::Run : ParseOutcome::Error)
            << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

TEST(CommandLine, BadCommandLinesAreRefusedWithAReason) {
    // The --oversample 0 and 9 cases use a .tga destination so only the range is at fault. With 2
    // and a .bmp destination, only the destination kind is at fault.
    const struct {
        std::vector<std::string_view> args;
        const char* reason;
    } cases[] = {
        {{"--pattern-width", "9", "a", "b"}, "--pattern-width needs a number from 10 to 3000"},
        {{"--pattern-width", "3001", "a", "b"}, "--pattern-width needs a number from 10 to 3000"},
        {{"--density", "100", "a", "b"}, "--density needs a number from 1 to 99"},
        {{"--depth-factor=0", "a", "b"}, "--depth-factor needs a number from 1 to 100"},
        {{"--ppi", "-80", "a", "b"}, "--ppi needs a number from 10 to 4000"},
        {{"--ppi", "80x", "a", "b"}, "--ppi needs a number from 10 to 4000"},
        {{"--seed", "65536", "a", "b"}, "--seed needs a number from 0 to 65535"},
        {{"--style", "grey", "a", "b"}, "--style must be bw, random, custom or dual"},
        {{"--channel", "alpha", "a", "b"}, "--channel must be red, green or blue"},
        {{"--bogus", "a", "b"}, "unknown option '--bogus'"},
        {{"--filter=1", "a", "b"}, "unknown option '--filter=1'"},
        {{"a"}, "missing DESTINATION"},
        {{}, "missing SOURCE and DESTINATION"},
        {{"a", "b", "c"}, "too many operands: 'c'"},
        {{"a", "b", "--ppi"}, "--ppi needs a value"},
        {{"--style", "custom", "a", "b"}, "--style custom needs --color-file PATH"},
        {{"--oversample", "0", "a", "b.tga"}, "--oversample needs a number from 1 to 8"},
        {{"--oversample", "9", "a", "b.tga"}, "--oversample needs a number from 1 to 8"},
        {{"--oversample", "2", "a", "b.bmp"},
         "--oversample makes a true-colour picture: DESTINATION must be a Targa (.tga) or PNG "
         "(.png) file"},
    };
    // Every case must fail with exactly its reason. 9 and 3001 lie just outside 10 to 3000, "80x"
    // shows trailing characters are refused, and "--filter=1" shows a switch takes no value. A
    // value-taking option with nothing after it reports that it needs a value.
    for (const auto& c : cases) {
        BatchOptions options;
        std::string error;
        EXPECT_EQ(parse(c.args, options, error), ParseOutcome::Error) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
    BatchOptions options;
    std::string error;
    // An unknown colour name is refused with a message listing the accepted names; only LtMagenta
    // is looked for.
    EXPECT_EQ(parse({"--random-background", "pink", "a", "b"}, options, error),
              ParseOutcome::Error);
    EXPECT_NE(error.find("LtMagenta"), std::string::npos);
}

TEST(CommandLine, DualStyleNeedsItsBackgroundAndDecidesThePattern) {
    BatchOptions options;
    std::string error;
    // Dual without --background is an error. With a background given, --pattern-width is still
    // refused, because the background sets the pattern.
    const ParseOutcome outcome = parse({"--style", "dual", "a.bmp", "b.bmp"}, options, error);
    EXPECT_EQ(outcome, ParseOutcome::Error);
    EXPECT_EQ(error, "--style dual needs --background PATH");
    BatchOptions with_width;
    EXPECT_EQ(parse({"--style", "dual", "--background", "c.bmp", "--pattern-width", "90", "a.bmp",
                     "b.bmp"},
                    with_width, error),
              ParseOutcome::Error);
}

TEST(CommandLine, HelpVersionAndOperandsAfterDoubleDash) {
    BatchOptions options;
    std::string error;
    // --ppi 9 is refused before --help is reached, so the outcome is Error.
    EXPECT_EQ(parse({"--ppi", "9", "--help"}, options, error), ParseOutcome::Error);
    // With --help first, the outcome is Help, and the bad --ppi after it does not turn it into
    // Error.
    EXPECT_EQ(parse({"--help", "--ppi", "9"}, options, error), ParseOutcome::Help);
    EXPECT_EQ(parse({"--version"}, options, error), ParseOutcome::Version);
    // After --, an argument starting with dashes and a lone - are both taken as SOURCE and
    // DESTINATION.
    ASSERT_EQ(parse({"--", "--odd.bmp", "-"}, options, error), ParseOutcome::Run);
    EXPECT_EQ(options.paths.source, "--odd.bmp");
    EXPECT_EQ(options.paths.destination, "-");
}

}  // namespace
}  // namespace batch
