// From `make dist` to the desktop menu: the distribution folder is made into a scratch folder,
// the installer runs on its script with a scripted user (headless, in this process), and the
// installed files, tervix.ini and the menu entries are checked; the installed tervix starts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/copy_paths.h"
#include "installer/installer_flow.h"
#include "installer/installer_state.h"
#include "installer_fixture.h"
#include "platform/user/testing.h"

namespace installer::testing {
namespace {

using namespace win;

bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

TEST(EndToEnd, MakeDistThenInstallIntoAScratchFolder) {
    const fs::path bin = TERVIX_BIN_DIR;
    for (const char* program : {"tervix", "tervix-install", "tervix-batch", "tervix-progman",
                                "zdepth", "quantix", "pixport"})
        if (!fs::exists(bin / program)) GTEST_SKIP() << program << " is not built";
    ScratchDir scratch("e2e");
    const fs::path dist = scratch.path / "dist", parent = scratch.path / "My Apps";
    const fs::path target = parent / "tervix";
    fs::create_directories(parent);
    // The files spread over two floppy-sized disks.
    ASSERT_EQ(Shell("bash " TERVIX_SOURCE_DIR "/packaging/make_dist.sh " +
                  bin.string() + " '" + dist.string() + "' >'" +
                  (scratch.path / "dist.log").string() + "' 2>&1"),
              0)
        << ReadFile(scratch.path / "dist.log");
    ASSERT_TRUE(fs::exists(dist / "disk1/install.inf"));
    ASSERT_TRUE(fs::exists(dist / "disk1/tervix-install"));
    ASSERT_TRUE(fs::is_directory(dist / "disk2"));

    win::testing::StartHeadless();
    RegisterInstallerResources();
    setenv("XDG_DATA_HOME", (scratch.path / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch.path / "config").c_str(), 1);
    const fs::path before = fs::current_path();
    fs::current_path(dist / "disk1");
    State() = InstallerState{};
    Directories() = InstallDirectories{};
    SetDefaultScript(nullptr);
    std::vector<std::string> steps;
    win::testing::SetIdleHook([&] {
        HWND w = GetActiveWindow();
        if (steps.size() > 20 || w == nullptr) {
            PostQuitMessage(0);
            return;
        }
        if (GetDlgItem(w, 200)) {
            steps.push_back("destination");
            SetDlgItemText(w, 200, target.c_str());
        } else if (GetDlgItem(w, 401)) {
            steps.push_back("continue");
        } else {
            steps.push_back("other");
        }
        win::testing::KeyPress(VK_RETURN);
    });
    ASSERT_TRUE(StartInstaller());
    RunDialogSequence();
    win::testing::SetIdleHook(nullptr);
    EndInstaller();
    StopProgramManagerService();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    fs::current_path(before);
    SetDefaultScript(nullptr);
    EXPECT_EQ(steps, (std::vector<std::string>{"destination", "continue", "continue", "other"}));

    for (const char* file : {"tervix", "tervix-batch", "zdepth", "quantix", "pixport",
                             "tervix-progman", "tervix.png", "tervix.pal", "tervix.gpl",
                             "help/index.html", "help/converters.html", "samples/letters.bmp",
                             "samples/sunset.klr"})
        EXPECT_TRUE(fs::exists(target / file)) << file;
    char value[512];
    const std::string ini = (target / "tervix.ini").string();
    GetPrivateProfileString("directories", "source", "", value, sizeof value, ini.c_str());
    EXPECT_EQ(std::string(value), target.string());
    GetPrivateProfileString("files", "viewer", "", value, sizeof value, ini.c_str());
    EXPECT_TRUE(std::string(value).ends_with("/pbrush.exe")) << value;

    // The menu folder: five entries, valid as desktop entries.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(scratch.path / "data/applications"))
        entries.push_back(entry.path());
    EXPECT_EQ(entries.size(), 5u);
    std::string all;
    for (const fs::path& entry : entries) all += ReadFile(entry);
    EXPECT_NE(all.find("Name=TERVIX\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Name=Converters Guide"), std::string::npos) << all;
    EXPECT_NE(all.find("Icon=" + (target / "tervix.png").string()), std::string::npos) << all;
    EXPECT_FALSE(fs::is_empty(scratch.path / "config/menus/applications-merged"));
    if (OnPath("desktop-file-validate")) {
        for (const fs::path& entry : entries)
            EXPECT_EQ(Shell("desktop-file-validate '" + entry.string() + "'"), 0) << ReadFile(entry);
    }

    // The installed program starts and draws its window.
    EXPECT_EQ(Shell("cd / && '" + (target / "tervix").string() + "' --backend headless --screenshot '" +
                  (scratch.path / "shot.png").string() + "'"),
              0);
    EXPECT_TRUE(fs::exists(scratch.path / "shot.png"));
}

}  // namespace
}  // namespace installer::testing
