/*
 * Tests the command-line walk and number parsing. walk() drives next_argument over a list of
 * strings, with a predicate under which only "--size" takes a value, and turns each Argument into
 * a short string, so a whole sequence can be checked in one expectation. parse_number is checked
 * against the range 5 to 10.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/values.h"

namespace cli {
namespace {

// Any other option, "--flag" for one, is reported bare unless it is written with "=".
bool takes_value(std::string_view name) { return name == "--size"; }

// Each argument as the walk gives it: "O:text" an operand, "-name=value" or "-name" an option,
// "help", "version", "missing:name".
std::vector<std::string> walk(std::vector<std::string_view> args,
                              bool single_dash_options = false) {
    std::vector<std::string> seen;
    ArgumentWalk w{args, single_dash_options};
    // The loop ends when next_argument returns false, and the same Argument is filled again on
    // each call.
    for (Argument a; next_argument(w, takes_value, a);) {
        switch (a.kind) {
        case ArgumentKind::Operand: seen.push_back("O:" + std::string(a.text)); break;
        case ArgumentKind::Help: seen.push_back("help"); break;
        case ArgumentKind::Version: seen.push_back("version"); break;
        case ArgumentKind::MissingValue: seen.push_back("missing:" + std::string(a.name)); break;
        case ArgumentKind::Option:
            // A bare option prints as its name only, while "--size=" keeps its "=" because the
            // value is present but empty.
            seen.push_back(std::string(a.name) + (a.value ? "=" + std::string(*a.value) : ""));
            break;
        }
    }
    return seen;
}

using Seen = std::vector<std::string>;

TEST(ArgumentWalk, SplitsOperandsOptionsAndValues) {
    EXPECT_EQ(walk({"a", "--size", "3x4", "--flag", "b"}),
              (Seen{"O:a", "--size=3x4", "--flag", "O:b"}));
    EXPECT_EQ(walk({"--size=", "--flag=x"}), (Seen{"--size=", "--flag=x"}));
    // A value is taken whatever it looks like; "--" ends the options, once.
    EXPECT_EQ(walk({"--size", "--help", "--", "--size", "--", "-"}),
              (Seen{"--size=--help", "O:--size", "O:--", "O:-"}));
    // A value-taking option at the very end yields MissingValue instead of an option.
    EXPECT_EQ(walk({"a", "--size"}), (Seen{"O:a", "missing:--size"}));
    // Help and version are recognised only when bare; "--help=x" falls through as an ordinary
    // option with a value.
    EXPECT_EQ(walk({"--help", "--version", "--help=x"}), (Seen{"help", "version", "--help=x"}));
    // A lone "--" ends the options and produces nothing.
    EXPECT_EQ(walk({"--"}), Seen{});
}

TEST(ArgumentWalk, SingleDashIsAnOptionOnlyWhenTheProgramSaysSo) {
    // By default "-x" is an operand; a lone "-" is an operand in both modes.
    EXPECT_EQ(walk({"-x", "-"}), (Seen{"O:-x", "O:-"}));
    EXPECT_EQ(walk({"-x", "-"}, true), (Seen{"-x", "O:-"}));
}

TEST(OptionValues, NumbersAreDigitsWithinTheRange) {
    const struct {
        std::string_view text;
        std::optional<int> value;
    } cases[] = {
        {"5", 5},
        {"10", 10},
        {"0010", 10},
        {"4", std::nullopt},
        {"11", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5x", std::nullopt},
        {"99999999999", std::nullopt},
    };
    // The cases show the bounds are inclusive and leading zeros are allowed. Signs, spaces,
    // trailing text, the empty string and a number too big to fit are all rejected.
    for (const auto& c : cases) EXPECT_EQ(parse_number(c.text, 5, 10), c.value) << c.text;
}

}  // namespace
}  // namespace cli
