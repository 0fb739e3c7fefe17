// The colour file writer's text for one, two, four and fifty colours, and a written file read
// back by the engine's colour set-up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coloreditor/color_file_writer.h"
#include "engine/color_setup.h"
#include "engine/job.h"
#include "engine/named_colors.h"

namespace coloreditor {
namespace {

ChosenColors chosen_of(const std::vector<std::string_view>& names) {
    ChosenColors chosen{};
    for (size_t i = 0; i < names.size(); ++i)
        chosen[i] = int16_t(engine::find_named_color(names[i]));
    return chosen;
}

struct Band {
    std::string keyword;
    int start_value, end_value, start_line, end_line;
    bool operator==(const Band&) const = default;
};

// Splits the text at CR LF; every line must end so.
std::vector<Band> bands_of(const std::string& text) {
    std::vector<Band> bands;
    size_t pos = 0;
    for (size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
        std::istringstream line(text.substr(pos, end - pos));
        Band b;
        line >> b.keyword >> b.start_value >> b.end_value >> b.start_line >> b.end_line;
        bands.push_back(b);
    }
    EXPECT_EQ(pos, text.size()) << "a line without CR LF";
    return bands;
}

TEST(ColorFileWriter, OneColourGivesOneFlatBandPerComponent) {
    const std::string text = band_lines(chosen_of({"LtGrey"}), 1);
    EXPECT_EQ(text, "RED 75 75 0 100\r\nGREEN 75 75 0 100\r\nBLUE 75 75 0 100\r\n");
    // Nothing in the list: slot 0 of what was chosen before.
    EXPECT_EQ(band_lines(chosen_of({"Red", "Blue"}), 0),
              "RED 50 50 0 100\r\nGREEN 0 0 0 100\r\nBLUE 0 0 0 100\r\n");
}

TEST(ColorFileWriter, TwoAndFourColoursShareTheirBoundaries) {
    EXPECT_EQ(band_lines(chosen_of({"LtCyan", "Magenta"}), 2),
              "RED 0 50 0 100\r\nGREEN 100 0 0 100\r\nBLUE 100 50 0 100\r\n");
    const ChosenColors chosen = chosen_of({"White", "Red", "Red", "Black"});
    const std::vector<Band> four = bands_of(band_lines(chosen, 4));
    const std::vector<Band> want{
        {"RED", 100, 50, 0, 33},  {"RED", 50, 50, 33, 66}, {"RED", 50, 0, 66, 100},
        {"GREEN", 100, 0, 0, 33}, {"GREEN", 0, 0, 33, 66}, {"GREEN", 0, 0, 66, 100},
        {"BLUE", 100, 0, 0, 33},  {"BLUE", 0, 0, 33, 66},  {"BLUE", 0, 0, 66, 100}};
    EXPECT_EQ(four, want);  // Red twice in a row: a flat band
}

TEST(ColorFileWriter, FiftyColoursGiveFortyNineBandsWithTruncatedBoundaries) {
    ChosenColors chosen{};
    for (int i = 0; i < 50; ++i) chosen[size_t(i)] = int16_t(i % engine::kNamedColorCount);
    const std::vector<Band> bands = bands_of(band_lines(chosen, 50));
    ASSERT_EQ(bands.size(), 3u * 49);
    for (size_t i = 0; i < bands.size(); ++i) {
        const Band& b = bands[i];
        const size_t k = i % 49;
        EXPECT_EQ(b.keyword, i < 49 ? "RED" : i < 98 ? "GREEN" : "BLUE");
        EXPECT_LT(b.start_line, b.end_line);
        if (k > 0) {
            EXPECT_EQ(b.start_line, bands[i - 1].end_line);
        }
        if (b.keyword == "GREEN") {
            EXPECT_EQ(b.end_value,
                      engine::kNamedColors[(k + 1) % engine::kNamedColorCount].percent.green);
        }
    }
    // Steps of 2 up to 48, then 3 to 51; the last band ends at 100.
    EXPECT_EQ(bands[23].end_line, 48);
    EXPECT_EQ(bands[24].end_line, 51);
    EXPECT_EQ(bands[47].end_line, 97);
    EXPECT_EQ(bands[48].end_line, 100);
}

TEST(ColorFileWriter, BackgroundLineHasNoLineEnd) {
    EXPECT_EQ(background_line(engine::find_named_color("LtGrey")), "BLACK 75 75 75");
    EXPECT_EQ(background_line(kNoBackground), "BLACK 0 0 0");
}

struct SilentHost : engine::Host {
    std::string messages;
    void message_box(std::string_view text, std::string_view, engine::MessageIcon) override {
        messages += std::string(text) + "\n";
    }
    void clear_status_area() override {}
    void show_progress(int, int) override {}
};

// Red, LtYellow, Blue over White, read by the colour set-up of a Targa stored top to bottom:
// index 1 is the top of the picture, index 255 the bottom.
TEST(ColorFileWriter, TheEngineReadsTheGradientTheFileDescribes) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tervix_klr_" + std::to_string(getpid()) + ".klr");
    std::ofstream(path, std::ios::binary) << band_lines(chosen_of({"Red", "LtYellow", "Blue"}), 3)
                                          << background_line(engine::find_named_color("White"));
    engine::Settings settings;
    settings.output_style = engine::kCustomColor;
    settings.destination_is_targa = 1;
    engine::EngineState state;
    SilentHost host;
    ASSERT_EQ(engine::set_up_colors(host, settings, engine::kTopToBottomBit, path.c_str(),
                                    state.colors, state.random),
              1)
        << host.messages;
    std::filesystem::remove(path);
    const engine::ColorArrays& c = state.colors;
    auto rgb = [&](size_t i) { return std::array<int, 3>{c.red[i], c.green[i], c.blue[i]}; };
    EXPECT_EQ(rgb(0), (std::array<int, 3>{255, 255, 255}));  // the background
    EXPECT_EQ(rgb(1), (std::array<int, 3>{128, 1, 0}));      // just below Red at the top
    EXPECT_EQ(rgb(128), (std::array<int, 3>{255, 255, 0}));  // LtYellow half way down
    EXPECT_NEAR(c.blue[255], 128, 1);                        // Blue at the bottom
    EXPECT_LE(c.red[255], 1);
    EXPECT_LE(c.green[255], 1);
    // Red and green rise to LtYellow, then fall; blue only grows in the second band.
    for (int i = 2; i <= 128; ++i) {
        EXPECT_GE(c.red[size_t(i)], c.red[size_t(i - 1)]) << i;
        EXPECT_EQ(c.blue[size_t(i)], 0) << i;
    }
    for (int i = 129; i <= 255; ++i) {
        EXPECT_LE(c.green[size_t(i)], c.green[size_t(i - 1)]) << i;
        EXPECT_GE(c.blue[size_t(i)], c.blue[size_t(i - 1)]) << i;
    }
}

}  // namespace
}  // namespace coloreditor
