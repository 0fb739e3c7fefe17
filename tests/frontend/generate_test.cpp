// Choosing files through the real choosers and generating a stereogram from the main window.
#include <algorithm>
#include <fstream>

#include "commdlg/file_dialog.h"
#include "depth_fixture.h"
#include "engine/job.h"
#include "engine/picture.h"
#include "frontend/commands.h"
#include "frontend/settings_file.h"
#include "frontend/window_drawing.h"
#include "main_window_fixture.h"

namespace frontend::testing {

using namespace win;

namespace {

namespace fs = std::filesystem;

class GenerateTest : public FileTest {
protected:
    // Presses a letter key that opens a chooser, and answers it with `typed` and Enter (or
    // Escape for an empty text). `shown` gets the chooser's file list, then its file types.
    void choose_with_key(const char* letter, const std::string& typed,
                         std::vector<std::string>* shown = nullptr) {
        bool answered = false;
        wt::SetIdleHook([&] {
            if (answered) return;
            answered = true;
            if (shown) {
                const HWND chooser = GetParent(GetFocus());
                for (const auto& [id, count, text] :
                     {std::tuple{commdlg::kFileListId, LB_GETCOUNT, LB_GETTEXT},
                      std::tuple{commdlg::kTypeComboId, CB_GETCOUNT, CB_GETLBTEXT}}) {
                    const HWND list = GetDlgItem(chooser, id);
                    for (LRESULT i = 0; i < SendMessage(list, count, 0, 0); ++i) {
                        char entry[256] = {};
                        SendMessage(list, text, WPARAM(i), reinterpret_cast<LPARAM>(entry));
                        shown->push_back(entry);
                    }
                }
            }
            if (typed.empty()) {
                wt::KeyPress(VK_ESCAPE);
            } else {
                wt::TypeText(typed);
                wt::KeyPress(VK_RETURN);
            }
        });
        wt::TypeText(letter);
        wt::SetIdleHook(nullptr);
    }
};

}  // namespace

TEST_F(GenerateTest, ChoosersFillTheSelectionsAndTheViewMenu) {
    const fs::path source = dir / "depth.tga";
    write_depth_targa(source, 64, 16);
    choose_with_key("s", "");  // cancelled with nothing chosen: View stays greyed
    EXPECT_TRUE(menu_state(kCmdViewSource) & MF_GRAYED);
    EXPECT_EQ(front().status_index, 1);

    choose_with_key("s", source.string());
    EXPECT_EQ(front().files[kSourceFile].path, source.string());
    EXPECT_EQ(front().files[kSourceFile].title, "depth.tga");
    EXPECT_EQ(front().files[kSourceFile].is_targa, 1);
    EXPECT_FALSE(menu_state(kCmdViewSource) & MF_GRAYED);
    EXPECT_EQ(front().preferences.directories[kSourceFile], dir.string());
    EXPECT_EQ(focused(), kExitButton);  // the focus goes back to where it was

    // Cancelling again keeps the Targa source.
    choose_with_key("s", "");
    EXPECT_EQ(front().files[kSourceFile].is_targa, 1);
    EXPECT_FALSE(menu_state(kCmdViewSource) & MF_GRAYED);

    choose_with_key("d", (dir / "out.TGA").string());
    EXPECT_EQ(front().settings.destination_is_targa, 1);
    EXPECT_EQ(front().files[kDestinationFile].title, "out.TGA");
}

// An installed program (its folder not writable) starts the choosers that the settings file
// names no folder for where it was started, or at home when that is its own folder; its
// destination chooser follows the source.
TEST_F(GenerateTest, AnInstalledProgramStartsItsChoosersWhereItWasStarted) {
    Preferences& p = front().preferences;
    p.settings_file = (dir / "tervix.ini").string();
    p.installed = true;
    const fs::path started = dir / "started", pictures = dir / "pictures";
    fs::create_directories(started);
    fs::create_directories(pictures);
    fs::current_path(started);
    read_preferences();
    for (const std::string& folder : p.directories) EXPECT_EQ(folder, started.string());
    fs::current_path(p.program_directory);
    read_preferences();
    for (const std::string& folder : p.directories) EXPECT_EQ(folder, std::getenv("HOME"));

    write_depth_targa(pictures / "depth.tga", 64, 16);
    write_depth_targa(pictures / "other.tga", 64, 16);
    choose_with_key("s", (pictures / "depth.tga").string());
    std::vector<std::string> shown;
    choose_with_key("d", "", &shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "other.tga"), shown.end());

    // A folder that the settings file names is where the chooser starts.
    WritePrivateProfileString("directories", "destination", started.c_str(),
                              p.settings_file.c_str());
    read_preferences();
    EXPECT_EQ(p.directories[kDestinationFile], started.string());
    shown.clear();
    choose_with_key("d", "", &shown);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "other.tga"), shown.end());
}

// A file dropped on the window is chosen as its chooser would choose it: a colour file as the
// Color File, anything else as the Source File.
TEST_F(GenerateTest, DroppedFilesBecomeTheSourceOrTheColorFile) {
    const fs::path source = dir / "drop depth.tga", colors = dir / "sky.KLR";
    write_depth_targa(source, 64, 16);
    std::FILE* f = std::fopen(colors.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    wt::DropFile(main, source.string());
    EXPECT_EQ(front().files[kSourceFile].path, source.string());
    EXPECT_EQ(front().files[kSourceFile].title, "drop depth.tga");
    EXPECT_EQ(front().files[kSourceFile].is_targa, 1);
    EXPECT_FALSE(menu_state(kCmdViewSource) & MF_GRAYED);
    EXPECT_EQ(front().preferences.directories[kSourceFile], dir.string());

    wt::DropFile(main, colors.string());
    EXPECT_EQ(front().files[kColorFile].title, "sky.KLR");
    EXPECT_EQ(front().files[kSourceFile].title, "drop depth.tga");

    // Neither a folder nor a missing file is taken.
    EXPECT_EQ(wt::TakeBeepCount(), 0);
    wt::DropFile(main, dir.string());
    wt::DropFile(main, (dir / "gone.bmp").string());
    EXPECT_EQ(wt::TakeBeepCount(), 2);
    EXPECT_EQ(front().files[kSourceFile].title, "drop depth.tga");
}

// Escape pressed while the lines are made stops the job: no message, the old destination kept,
// the status line says so. Other input typed meanwhile reaches the program only afterwards.
TEST_F(GenerateTest, EscapeDuringTheJobStopsItAndKeepsTheOldDestination) {
    const fs::path source = dir / "tall.tga";
    const fs::path destination = dir / "out.tga";
    write_depth_targa(source, 64, 4000);
    front().files[kSourceFile] = {source.string(), "tall.tga", 1};
    front().files[kDestinationFile] = {destination.string(), "out.tga", 0};
    front().settings.destination_is_targa = 1;
    click(kGenerateButton);  // without Escape the job runs to its end
    ASSERT_EQ(front().status_index, kStatusGenerate);
    ASSERT_GT(fs::file_size(destination), 64u * 4000u);
    ASSERT_EQ(focused(), kGenerateButton);
    std::ofstream(destination) << "old";

    wt::TypeAhead([] {
        wt::KeyPress(VK_ESCAPE);
        wt::KeyPress(VK_TAB);
    });
    SendMessage(main, WM_COMMAND, WPARAM(kCmdGenerate), LPARAM(control_handle(kGenerateButton)));
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
    EXPECT_EQ(front().status_index, kStatusStopped);
    std::ifstream kept(destination);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    EXPECT_EQ(focused(), kGenerateButton);  // Tab still waits
    PumpPendingMessages();
    EXPECT_NE(focused(), kGenerateButton);
}

TEST_F(GenerateTest, GenerateWritesTheStereogramAndShowsItsStatusAgain) {
    const fs::path source = dir / "depth.tga";
    const fs::path destination = dir / "out.tga";
    write_depth_targa(source, 64, 16);
    front().files[kSourceFile] = {source.string(), "depth.tga", 1};
    front().files[kDestinationFile] = {destination.string(), "out.tga", 0};
    front().settings.destination_is_targa = 1;

    click(kGenerateButton);
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
    ASSERT_TRUE(fs::exists(destination));
    EXPECT_GT(fs::file_size(destination), 18u + 64u * 16u);
    EXPECT_EQ(front().status_index, kStatusGenerate);
    EXPECT_EQ(focused(), kGenerateButton);
    RECT c;
    GetClientRect(main, &c);
    EXPECT_EQ(pixel(458, c.bottom - 5), RGB(192, 192, 192));  // no bar left behind
    EXPECT_NE(front().engine.random.state, 875u);             // the sequence goes on
}

// A 16-bit PNG depth map and a PNG destination chosen in their choosers, with Invert Depth:
// the window writes the file that the engine's job of the same settings writes.
TEST_F(GenerateTest, PngDepthMapToPngDestinationWithInvertDepth) {
    const fs::path source = dir / "depth.png", destination = dir / "out.png";
    engine::PngFormat format;
    format.width = 64;
    format.height = 16;
    format.bit_depth = 16;
    std::vector<uint16_t> samples;
    for (uint32_t y = 0; y < format.height; ++y)
        for (uint32_t x = 0; x < format.width; ++x) samples.push_back(uint16_t(x * 1000 + y * 7));
    std::string problem;
    ASSERT_TRUE(engine::write_png_picture(source.string(), format, samples, problem)) << problem;

    std::ofstream(dir / "photo.JPEG") << "x";
    std::ofstream(dir / "notes.txt") << "x";
    std::vector<std::string> source_chooser, destination_chooser;
    front().preferences.directories[kSourceFile] = dir.string();
    front().preferences.directories[kDestinationFile] = dir.string();
    choose_with_key("s", source.string(), &source_chooser);
    choose_with_key("d", destination.string(), &destination_chooser);
    EXPECT_EQ(source_chooser, (std::vector<std::string>{
                                  "depth.png", "photo.JPEG",
                                  "Image Files (*.BMP;*.TGA;*.PNG;*.JPG)", "BMP Files (*.BMP)",
                                  "TGA Files (*.TGA)", "PNG Files (*.PNG)", "JPEG Files (*.JPG)"}));
    EXPECT_EQ(
        destination_chooser,
        (std::vector<std::string>{"depth.png", "Image Files (*.BMP;*.TGA;*.PNG)",
                                  "BMP Files (*.BMP)", "TGA Files (*.TGA)", "PNG Files (*.PNG)"}));
    EXPECT_EQ(front().files[kSourceFile].title, "depth.png");
    EXPECT_EQ(front().settings.destination_is_png, 1);
    EXPECT_EQ(generate_check(front()), "");
    SendMessage(main, WM_COMMAND, WPARAM(kCmdInvertDepth), 0);
    EXPECT_TRUE(menu_state(kCmdInvertDepth) & MF_CHECKED);
    EXPECT_EQ(front().settings.invert_depth, 1);

    const engine::Settings settings = front().settings;
    engine::EngineState engine;
    engine.random = front().engine.random;
    click(kGenerateButton);
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");

    struct : engine::Host {
        void message_box(std::string_view, std::string_view, engine::MessageIcon) override {}
        void clear_status_area() override {}
        void show_progress(int, int) override {}
    } host;
    const fs::path expected = dir / "expected.png";
    ASSERT_EQ(engine::run_job(host, settings, engine, {source.string(), expected.string(), "", ""}),
              1);
    const auto bytes_of = [](const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    ASSERT_TRUE(fs::exists(destination));
    EXPECT_EQ(bytes_of(destination), bytes_of(expected));

    SendMessage(main, WM_COMMAND, WPARAM(kCmdInvertDepth), 0);
    EXPECT_FALSE(menu_state(kCmdInvertDepth) & MF_CHECKED);
    EXPECT_EQ(front().settings.invert_depth, 0);
}

TEST_F(GenerateTest, EngineErrorsAreShownOverTheMainWindow) {
    front().files[kSourceFile] = {(dir / "missing.bmp").string(), "missing.bmp", 0};
    front().files[kDestinationFile] = {(dir / "out.bmp").string(), "out.bmp", 0};
    click(kGenerateButton);
    const std::string log = wt::TakeMessageBoxLog();
    EXPECT_NE(log.find("Error opening Source File"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "out.bmp"));
    EXPECT_EQ(focused(), kGenerateButton);
}

}  // namespace frontend::testing
