// The settings file: defaults, case-blind names, values kept as written, foreign sections kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/settings_file.h"

namespace frontend {

using namespace win;

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder named after the process id. The preferences in front() are
// reset to their defaults, pointed at a settings file in that folder, and given a fixed program
// folder, so the default directories come out predictable.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tervix_settings_" + std::to_string(getpid()));
        fs::create_directories(dir);
        Preferences& p = front().preferences;
        // Reset first so that no test sees preferences left in front() by another.
        p = Preferences{};
        p.settings_file = (dir / "tervix.ini").string();
        p.program_directory = "/opt/Tervix";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file_text() const {
        std::ostringstream text;
        text << std::ifstream(dir / "tervix.ini").rdbuf();
        return text.str();
    }
    fs::path dir;
};

}  // namespace

// With no file on disk, reading falls back to the defaults: the viewer name, and the program
// folder for every directory.
TEST_F(SettingsFileTest, MissingFileGivesTheDefaultsAndSaveCreatesItInOrder) {
    read_preferences();
    const Preferences& p = front().preferences;
    EXPECT_EQ(p.viewer, "pbrush.exe");
    for (const std::string& d : p.directories) EXPECT_EQ(d, "/opt/Tervix");
    ASSERT_TRUE(write_preferences());
    const std::string text = file_text();
    const size_t files = text.find("[files]"), directories = text.find("[directories]");
    ASSERT_NE(files, std::string::npos);
    ASSERT_NE(directories, std::string::npos);
    EXPECT_LT(files, directories);
    size_t last = directories;
    // Each directory key must be found after the `[directories]` header and after the key before
    // it, which proves both the section and the key order.
    for (const char* key : kDirectoryKeys) {  // keys in the order source, destination, ...
        const size_t at = text.find(std::string(key) + "=/opt/Tervix");
        EXPECT_GT(at, last) << key;
        last = at;
    }
}

// The file has a foreign section, a comment, a blank line, upper-case section and key names, and a
// key tervix does not know. Reading must match names without regard to case, and writing must keep
// the rest as it was.
TEST_F(SettingsFileTest, RoundTripKeepsCaseAndForeignSections) {
    std::ofstream(dir / "tervix.ini") << "[Install]\nDisks=2\n; a comment\n\n[FILES]\nViewer=Eog\n"
                                         "[Directories]\nSOURCE=/Pictures/Depth\nother=keep me\n";
    read_preferences();
    Preferences& p = front().preferences;
    EXPECT_EQ(p.viewer, "Eog");
    EXPECT_EQ(p.directories[kSourceFile], "/Pictures/Depth");
    // The file has no key for the colour directory, so it falls back to the program folder.
    EXPECT_EQ(p.directories[kColorFile], "/opt/Tervix");

    p.viewer = "/usr/bin/My Viewer";
    p.directories[kDestinationFile] = "/Out Put";
    ASSERT_TRUE(write_preferences());
    const std::string text = file_text();
    // The foreign section comes back byte for byte, comment included, at the very start of the
    // file.
    EXPECT_EQ(text.find("[Install]\nDisks=2\n; a comment\n"), 0u) << text;
    EXPECT_NE(text.find("other=keep me"), std::string::npos) << text;
    EXPECT_EQ(text.find("[files]"), std::string::npos) << text;  // the existing section is used

    // The preferences are rebuilt with only the file path and the program folder, so every value
    // checked next must come from what was written.
    p = Preferences{p.settings_file, "/opt/Tervix", "", {}};
    read_preferences();
    EXPECT_EQ(p.viewer, "/usr/bin/My Viewer");
    EXPECT_EQ(p.directories[kSourceFile], "/Pictures/Depth");
    EXPECT_EQ(p.directories[kDestinationFile], "/Out Put");
    EXPECT_EQ(viewer_from_settings_file(), "/usr/bin/My Viewer");
}

TEST_F(SettingsFileTest, AnUnwritableFileIsReported) {
    // The parent folder does not exist, so writing must fail and say so by returning false.
    front().preferences.settings_file = (dir / "no such folder" / "tervix.ini").string();
    EXPECT_FALSE(write_preferences());
}

}  // namespace frontend
