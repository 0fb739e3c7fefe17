// The Options menu's Oversample and Hidden Surfaces: checked like the other options, kept in the
// settings file for the next run, and a BMP destination refused with oversampling.
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/destination_writer.h"
#include "frontend/commands.h"
#include "frontend/settings_file.h"
#include "main_window_fixture.h"

namespace frontend::testing {

using namespace win;

namespace {

namespace fs = std::filesystem;

// Returns nullopt when the file cannot be opened, so a missing file differs from an empty one.
std::optional<std::string> read_text(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class OptionsMenuTest : public FileTest {
protected:
    // Points the settings file into the test's folder before any command can write it.
    void SetUp() override {
        FileTest::SetUp();
        settings_file = (dir / "tervix.ini").string();
        front().preferences.settings_file = settings_file;
    }
    // Sends the command as a menu choice would, with no control handle.
    void command(int id) { SendMessage(main, WM_COMMAND, WPARAM(id), 0); }
    // Lists the checked oversample items. The tests expect exactly one each time.
    std::vector<int> checked_oversample_items() const {
        std::vector<int> out;
        for (int id : {kCmdOversampleOff, kCmdOversample2, kCmdOversample4, kCmdOversample8})
            if (menu_state(id) & MF_CHECKED) out.push_back(id);
        return out;
    }
    // What the next run's main window takes from the settings file at its start.
    void next_run() {
        // Settings go back to their defaults first, so the options come only from the file.
        front().settings = engine::Settings{};
        read_picture_options(front().settings);
        show_picture_options();
    }

    std::string settings_file;
};

}  // namespace

TEST_F(OptionsMenuTest, ChosenOptionsAreCheckedAndKeptForTheNextRun) {
    EXPECT_EQ(checked_oversample_items(), std::vector<int>{kCmdOversampleOff});
    EXPECT_FALSE(menu_state(kCmdHiddenSurfaces) & MF_CHECKED);
    // Written before any option, so the check below can show that writing options leaves the files
    // section as it was.
    WritePrivateProfileString(kFilesSection, kViewerKey, "/opt/viewer", settings_file.c_str());

    command(kCmdOversample4);
    command(kCmdHiddenSurfaces);
    EXPECT_EQ(checked_oversample_items(), std::vector<int>{kCmdOversample4});
    EXPECT_TRUE(menu_state(kCmdHiddenSurfaces) & MF_CHECKED);
    EXPECT_EQ(front().settings.oversample, 4);
    EXPECT_EQ(front().settings.hidden_surfaces, 1);
    // A missing file reads as empty text, so the searches below fail and print it.
    const std::string text = read_text(settings_file).value_or("");
    EXPECT_NE(text.find("[options]"), std::string::npos) << text;
    EXPECT_NE(text.find("oversample=4"), std::string::npos) << text;
    EXPECT_NE(text.find("hidden_surfaces=1"), std::string::npos) << text;

    next_run();
    EXPECT_EQ(checked_oversample_items(), std::vector<int>{kCmdOversample4});
    EXPECT_TRUE(menu_state(kCmdHiddenSurfaces) & MF_CHECKED);
    EXPECT_EQ(front().settings.oversample, 4);
    EXPECT_EQ(front().settings.hidden_surfaces, 1);
    // The other settings read as before: the new keys are not theirs.
    read_preferences();
    EXPECT_EQ(front().preferences.viewer, "/opt/viewer");

    // Off stores an oversample of 1, and Hidden Surfaces toggles back to 0.
    command(kCmdOversampleOff);
    command(kCmdHiddenSurfaces);
    EXPECT_EQ(front().settings.oversample, 1);
    EXPECT_EQ(front().settings.hidden_surfaces, 0);
    next_run();
    EXPECT_EQ(checked_oversample_items(), std::vector<int>{kCmdOversampleOff});
    EXPECT_FALSE(menu_state(kCmdHiddenSurfaces) & MF_CHECKED);
}

TEST_F(OptionsMenuTest, UnknownKeptValuesLeaveTheOptionsOff) {
    // 3 matches none of the menu's values and "yes" is not 1, so reading keeps both defaults.
    WritePrivateProfileString(kOptionsSection, kOversampleKey, "3", settings_file.c_str());
    WritePrivateProfileString(kOptionsSection, kHiddenSurfacesKey, "yes", settings_file.c_str());
    next_run();
    EXPECT_EQ(front().settings.oversample, 1);
    EXPECT_EQ(front().settings.hidden_surfaces, 0);
    EXPECT_EQ(checked_oversample_items(), std::vector<int>{kCmdOversampleOff});
}

TEST_F(OptionsMenuTest, OversamplingRefusesABmpDestinationBeforeTheJob) {
    // The source holds no image at all, so the refusal must come before the source is read.
    std::ofstream(dir / "depth.bmp") << "not even read";
    front().files[kSourceFile] = {(dir / "depth.bmp").string(), "depth.bmp", 0};
    front().files[kDestinationFile] = {(dir / "out.bmp").string(), "out.bmp", 0};
    command(kCmdOversample2);
    command(kCmdGenerate);
    EXPECT_EQ(wt::TakeMessageBoxLog(),
              "TERVIX\n" + std::string(engine::kOversampleNeedsTrueColorMessage));
    // No destination file is made.
    EXPECT_FALSE(fs::exists(dir / "out.bmp"));
}

}  // namespace frontend::testing
