/*
 * Exercises colour setup. read_color_file parses a text file of RED, GREEN, BLUE and BLACK lines
 * into the 256-entry ColorArrays, and apply_color_band writes one percentage band into a single
 * component. scan_color_line splits a line into a kind and up to four integers, and set_up_colors
 * chooses between random named colours and a colour file by output style. The fixture resets the
 * arrays before each test and writes every text to a temporary file before reading it. It then
 * checks the return value (1 read, 0 refused) and the single Color File Error message. After a
 * reset, entries 1 to 255 hold full intensity and entry 0, the background, holds black, and
 * several checks depend on this.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/color_file.h"
#include "engine/color_setup.h"
#include "engine/named_colors.h"
#include "recording_host.h"

namespace engine {
namespace {

std::string write_color_file(const std::string& name, const std::string& text) {
    // Each test runs in a process of its own, in parallel with the others.
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
    // Written in binary so that CR LF pairs in the text reach the reader unchanged.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct ColorFileTest : ::testing::Test {
    testing::RecordingHost host;
    ColorArrays colors;
    void SetUp() override { reset_color_arrays(colors); }

    // Defaults to rows bottom to top, which mirrors the bands so that a line percentage of 0 lands
    // on entry 255.
    int16_t read(const std::string& text, bool bottom_to_top = true) {
        return read_color_file(host, write_color_file("colors.klr", text).c_str(), bottom_to_top,
                               colors);
    }
    // Expects exactly one message with the colour-file caption; returns empty text when nothing
    // was recorded, so the caller's comparison fails instead of indexing an empty list.
    std::string only_message() const {
        EXPECT_EQ(host.messages.size(), 1u);
        if (host.messages.empty()) return {};
        EXPECT_EQ(host.messages[0].caption, "Color File Error");
        return host.messages[0].text;
    }
};

TEST_F(ColorFileTest, RedRampMirroredForRowsBottomToTop) {
    ASSERT_EQ(read("RED 0 100 0 100\r\n"), 1);
    // The band runs from 0 to 255 over entries 255 down to 1. For i = 255 the mirrored entry is 0,
    // the background, which stays 0.
    for (int i = 0; i <= 255; ++i) ASSERT_EQ(colors.red[255 - i], i == 255 ? 0 : i) << i;
    EXPECT_EQ(colors.red[1], 254);
    EXPECT_EQ(colors.red[0], 0);  // the background's red
    // Green and blue were not named, so they keep their reset values: 255 for entries 1 to 255 and
    // 0 for entry 0.
    EXPECT_EQ(colors.green[100], 255);
    EXPECT_EQ(colors.blue[0], 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ColorFileTest, RedRampInFileOrderForRowsTopToBottom) {
    ASSERT_EQ(read("RED 0 100 0 100", false), 1);
    // Without mirroring, entry i gets level i.
    for (int i = 1; i <= 255; ++i) ASSERT_EQ(colors.red[i], i) << i;
}

// The level is the percentage of 255 rounded up: 10% is 25.5 → 26, 75% is 191.25 → 192 and 20% is
// exactly 51. A band whose line range is 0 to 100 covers both entry 0 and entry 255.
TEST_F(ColorFileTest, PercentagesRoundUpToTheByteScale) {
    const std::pair<int, int> cases[] = {{10, 26},   {50, 128}, {75, 192},
                                         {100, 255}, {0, 0},    {20, 51}};
    for (auto [percent, level] : cases) {
        std::array<int16_t, kPaletteSize> component{};
        apply_color_band(component, percent, percent, 0, 100, false);
        EXPECT_EQ(component[0], level) << percent;
        EXPECT_EQ(component[255], level) << percent;
    }
}

// The background truncates 50% of 255 = 127.5 to 127, while the green band at the same 50% rounds
// up to 128 on entry 1.
TEST_F(ColorFileTest, BackgroundTruncatesWhereBandsRoundUp) {
    ASSERT_EQ(read("GREEN 50 50 0 100\nBLACK 50 50 50"), 1);
    EXPECT_EQ(colors.red[0], 127);
    EXPECT_EQ(colors.green[0], 127);
    EXPECT_EQ(colors.green[1], 128);
}

// The keyword is matched as a prefix, ignoring case, and one separator character after it is
// skipped. Signed integers are then read until a non-number, and values that are not reached keep
// what the caller stored. BLACK reads three values and the others read four, so extra numbers are
// ignored; a line without a known keyword is Other.
TEST_F(ColorFileTest, ScanKeepsValuesThatAreNotRead) {
    const struct {
        const char* text;
        ColorLineKind kind;
        std::array<int32_t, 4> values;
    } cases[] = {
        {"red 50\n", ColorLineKind::Red, {50, 0, 0, 1}},
        {"RED10 20 30 40\n", ColorLineKind::Red, {0, 20, 30, 40}},  // the 1 is the separator
        {"Redish 1 2 3 4", ColorLineKind::Red, {0, 0, 0, 1}},       // "sh" stops the scan
        {"Red: 1 2 3 4", ColorLineKind::Red, {1, 2, 3, 4}},
        {"gReEn 5 x 7 8", ColorLineKind::Green, {5, 0, 0, 1}},
        {"blue\t-3 +4 5 6 7", ColorLineKind::Blue, {-3, 4, 5, 6}},
        {"BLACK 1 2 3 4", ColorLineKind::Background, {1, 2, 3, 1}},
        {"red", ColorLineKind::Red, {0, 0, 0, 1}},
        {"; comment", ColorLineKind::Other, {0, 0, 0, 1}},
        {"grey 1 2 3 4", ColorLineKind::Other, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        ColorLine line;
        // Presetting the fourth value to 1 shows which values were left unread.
        line.values = {0, 0, 0, 1};
        scan_color_line(c.text, line);
        EXPECT_EQ(line.kind, c.kind) << c.text;
        EXPECT_EQ(line.values, c.values) << c.text;
    }
}

// Equal start and end lines are refused, so the end must be strictly larger. Percentages must lie
// in 0 to 100, and a number too large for 32 bits is also out of range.
TEST_F(ColorFileTest, RefusedLinesNameTheirFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"GREEN 10 20 50 50\n", "End line must be larger than Start line"},
        {"BLUE 10 20 30 101\n", "Color file values out of range"},
        {"BLACK 0 0 101\n", "Color file values out of range"},
        {"RED -1 0 0 100\n", "Color file values out of range"},
        {"RED 99999999999999999999 0 0 100\n", "Color file values out of range"},
        {"red 50 50 60\n", "End line must be larger than Start line"},  // end line stays 1
    };
    for (auto [text, message] : cases) {
        // Messages are cleared for each case so that only_message sees only this line's fault.
        host.messages.clear();
        EXPECT_EQ(read(text), 0) << text;
        EXPECT_EQ(only_message(), message) << text;
    }
}

TEST_F(ColorFileTest, BandsBeforeARefusedLineStayApplied) {
    // Reading stops at the refused BLUE line and returns 0, but the RED and GREEN bands already
    // written remain; blue keeps its reset 255.
    EXPECT_EQ(read("RED 0 0 0 100\nGREEN 0 0 0 100\nBLUE 0 0 60 50\nBLACK 100 100 100\n"), 0);
    EXPECT_EQ(colors.red[5], 0);
    EXPECT_EQ(colors.green[5], 0);
    EXPECT_EQ(colors.blue[5], 255);
    EXPECT_EQ(colors.red[0], 0);  // the background line was never reached
}

TEST_F(ColorFileTest, ALineWithoutKeywordEndsTheFile) {
    // The '#' line has no keyword, so reading ends there with success. The later GREEN and BLACK
    // lines are not applied, which leaves green at 255 and entry 0 black.
    ASSERT_EQ(read("RED 0 0 0 100\n# the rest is ignored\nGREEN 0 0 0 100\nBLACK 100 0 0\n"), 1);
    EXPECT_EQ(colors.red[7], 0);
    EXPECT_EQ(colors.green[7], 255);
    EXPECT_EQ(colors.red[0], 0);
}

TEST_F(ColorFileTest, LastBackgroundLineGivesEntryZero) {
    // Each BLACK line overwrites entry 0, so the last one wins; a trailing CR LF and a missing
    // final newline are both read.
    for (const char* text :
         {"BLACK 100 0 0", "BLACK 100 0 0\r\n", "BLACK 0 100 0\nBLACK 100 0 0\n"}) {
        ASSERT_EQ(read(text), 1) << text;
        EXPECT_EQ(colors.red[0], 255) << text;
        EXPECT_EQ(colors.green[0], 0) << text;
    }
}

TEST_F(ColorFileTest, BackgroundKeepsItsColourWhenLinesFollow) {
    // A band and a blank line after BLACK do not reset entry 0's blue, which the background set to
    // 255.
    ASSERT_EQ(read("BLACK 0 0 100\nRED 0 0 0 100\n\n"), 1);
    EXPECT_EQ(colors.blue[0], 255);
    EXPECT_EQ(colors.red[0], 0);
}

TEST_F(ColorFileTest, LongLinesAreReadInPiecesOf79Characters) {
    // The second piece of the first line (blanks) starts with no keyword and ends the file.
    ASSERT_EQ(read("RED 0 0 0 100" + std::string(80, ' ') + "\nGREEN 0 0 0 100\n"), 1);
    // 13 characters plus 80 blanks split into a 79-character piece and a blank piece. The blank
    // piece ends the file, so red[3] is 0 but green keeps 255.
    EXPECT_EQ(colors.red[3], 0);
    EXPECT_EQ(colors.green[3], 255);
    // A carriage return before the line end does not count towards the 79 characters.
    ASSERT_EQ(read("RED 0 0 0 100" + std::string(65, ' ') + "\r\nGREEN 0 0 0 100\r\n"), 1);
    // 13 + 65 = 78 characters plus the CR fit in one piece, so GREEN is read and green[3] drops to
    // 0.
    EXPECT_EQ(colors.green[3], 0);
    // A piece that starts with a keyword is a line of its own.
    reset_color_arrays(colors);
    // 17 + 62 = 79 characters exactly fill the first piece, so GREEN starts the second piece and
    // is applied.
    ASSERT_EQ(read("RED 100 100 0 100" + std::string(62, ' ') + "GREEN 0 0 0 100\n"), 1);
    EXPECT_EQ(colors.green[3], 0);
}

TEST_F(ColorFileTest, MissingFileLeavesTheArraysAlone) {
    colors.red[4] = 17;
    // A file that cannot be opened returns 0 before anything is reset, so a value set beforehand
    // survives.
    EXPECT_EQ(read_color_file(host, "/nonexistent/x.klr", true, colors), 0);
    EXPECT_EQ(only_message(), "Unable to open color file");
    EXPECT_EQ(colors.red[4], 17);
}

// Read top to bottom, each component gets two bands that meet at 50%, so every entry from 1 to 255
// is written. Entry 128 is the first of the second band, where red starts at 100% and blue at 0%.
TEST_F(ColorFileTest, EditorExampleFileCoversEveryEntry) {
    ASSERT_EQ(
        read("RED 50 100 0 50\r\nRED 100 0 50 100\r\nGREEN 0 100 0 50\r\nGREEN 100 0 50 100\r\n"
             "BLUE 0 0 0 50\r\nBLUE 0 50 50 100\r\nBLACK 100 100 100",
             false),
        1);
    EXPECT_EQ(colors.red[0], 255);  // white background
    EXPECT_EQ(colors.red[128], 255);
    EXPECT_EQ(colors.green[255], 0);
    EXPECT_EQ(colors.blue[128], 0);
    // The single-precision steps add up to just under 128 at the end of the band.
    EXPECT_EQ(colors.blue[255], 127);
}

Settings style(int16_t output_style) {
    Settings settings;
    settings.output_style = output_style;
    return settings;
}

// True when the entry's red, green and blue equal the value of some named colour.
bool is_named_color(const ColorArrays& colors, int entry) {
    for (const NamedColor& color : kNamedColors)
        if (colors.red[entry] == color.value.red && colors.green[entry] == color.value.green &&
            colors.blue[entry] == color.value.blue)
            return true;
    return false;
}

// Whether the favoured-colour flag is off with a favourite of 5 or on with a favourite of 0,
// set_up_colors makes exactly 256 draws, one per entry. It gives the same first result in both
// cases and puts only named colours in the arrays.
TEST(ColorSetup, RandomColorsUseOneDrawPerEntryWithoutAFavouredColour) {
    for (auto [flag, favoured] : {std::pair{0, 5}, std::pair{1, 0}}) {
        Settings settings = style(kRandomColor);
        settings.random_background_flag = static_cast<int16_t>(flag);
        settings.random_background_color = static_cast<int16_t>(favoured);
        ColorArrays colors;
        RandomGenerator random{875}, expected{875};
        testing::RecordingHost host;
        ASSERT_EQ(set_up_colors(host, settings, 0, "", colors, random), 1);
        skip_random(expected, 256);
        EXPECT_EQ(random.state, expected.state);
        // Entry 0 comes from the first draw: 8105 & 15 = 9, "Red".
        EXPECT_EQ(colors.red[0], 128);
        for (int entry = 0; entry < kPaletteSize; ++entry)
            ASSERT_TRUE(is_named_color(colors, entry));
    }
}

// With blue (index 12, value 0, 0, 128) favoured, the fixed seed 875 must give a count between 60
// and 120 of 256 entries, a range around a third, about 85.
TEST(ColorSetup, FavouredColourTakesAboutAThirdOfTheEntries) {
    Settings settings = style(kRandomColor);
    settings.random_background_flag = 1;
    settings.random_background_color = find_named_color("blue");
    ASSERT_EQ(settings.random_background_color, 12);
    ColorArrays colors;
    RandomGenerator random{875};
    testing::RecordingHost host;
    ASSERT_EQ(set_up_colors(host, settings, 0, "", colors, random), 1);
    int favoured = 0;
    for (int entry = 0; entry < kPaletteSize; ++entry)
        favoured += colors.red[entry] == 0 && colors.green[entry] == 0 && colors.blue[entry] == 128;
    EXPECT_GT(favoured, 60);
    EXPECT_LT(favoured, 120);
}

TEST(ColorSetup, OtherStylesAreRefused) {
    testing::RecordingHost host;
    ColorArrays colors;
    RandomGenerator random;
    // The black-and-white style has no colour setup, so set_up_colors returns 0 with one message.
    EXPECT_EQ(set_up_colors(host, style(kBlackWhite), 0, "", colors, random), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Not RANDOM or COLORFILE mode");
    EXPECT_EQ(host.messages[0].caption, "Color File Error");
}

// The arrays start all zero, yet entries the file does not name come back at 255, so the arrays
// are reset before the file is read. The custom style makes no random draws.
TEST(ColorSetup, CustomColorsStartFromTheDefaultsEveryJob) {
    testing::RecordingHost host;
    ColorArrays colors;  // all 0, as at program start
    RandomGenerator random;
    const std::string path = write_color_file("red_only.klr", "RED 0 0 0 100\n");
    ASSERT_EQ(set_up_colors(host, style(kCustomColor), 0, path.c_str(), colors, random), 1);
    EXPECT_EQ(colors.green[1], 255);
    EXPECT_EQ(colors.blue[255], 255);
    EXPECT_EQ(colors.red[9], 0);
    EXPECT_EQ(random.state, 0u);  // no draws
}

// A BMP destination is bottom to top whatever the descriptor. A Targa destination is bottom to top
// unless descriptor bit 0x20 is set, and bit 0x10 has no effect.
TEST(ColorSetup, RowOrderOfTheDestination) {
    Settings bmp, targa;
    targa.destination_is_targa = 1;
    EXPECT_TRUE(rows_bottom_to_top(bmp, 0x20));
    EXPECT_TRUE(rows_bottom_to_top(targa, 0x00));
    EXPECT_TRUE(rows_bottom_to_top(targa, 0x10));
    EXPECT_FALSE(rows_bottom_to_top(targa, 0x20));
}

// Lookup ignores case but not spacing and returns -1 for an unknown name; entry 15 stores both
// byte values and percentages.
TEST(NamedColors, NamesAreFoundIgnoringCase) {
    EXPECT_EQ(find_named_color("LTGREY"), 15);
    EXPECT_EQ(find_named_color("black"), 0);
    EXPECT_EQ(find_named_color("Lt Grey"), -1);
    EXPECT_EQ(kNamedColors[15].value.red, 192);
    EXPECT_EQ(kNamedColors[15].percent.red, 75);
}

}  // namespace
}  // namespace engine
