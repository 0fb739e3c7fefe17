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

// What every install must leave: the files, tervix.ini and five valid menu entries.
void CheckInstalled(const fs::path& target, const fs::path& data, const fs::path& config) {
    for (const char* file : {"tervix", "tervix-batch", "zdepth", "quantix", "pixport",
                             "tervix-progman", "tervix.png", "tervix.pal", "tervix.gpl",
                             "help/index.html", "help/converters.html", "samples/letters.bmp",
                             "samples/sphere.tga", "samples/sunset.klr"})
        EXPECT_TRUE(fs::exists(target / file)) << file;
    char value[512];
    const std::string ini = (target / "tervix.ini").string();
    GetPrivateProfileString("directories", "source", "", value, sizeof value, ini.c_str());
    EXPECT_EQ(std::string(value), target.string());
    GetPrivateProfileString("files", "viewer", "", value, sizeof value, ini.c_str());
    EXPECT_TRUE(std::string(value).ends_with("/pbrush.exe")) << value;

    std::vector<fs::path> entries;
    if (fs::is_directory(data / "applications"))
        for (const auto& entry : fs::directory_iterator(data / "applications"))
            entries.push_back(entry.path());
    EXPECT_EQ(entries.size(), 5u);
    std::string all;
    for (const fs::path& entry : entries) all += ReadFile(entry);
    EXPECT_NE(all.find("Name=TERVIX\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Name=Converters Guide"), std::string::npos) << all;
    EXPECT_NE(all.find("Icon=" + (target / "tervix.png").string()), std::string::npos) << all;
    EXPECT_TRUE(fs::is_directory(config / "menus/applications-merged") &&
                !fs::is_empty(config / "menus/applications-merged"));
    if (!OnPath("desktop-file-validate")) return;
    for (const fs::path& entry : entries)
        EXPECT_EQ(Shell("desktop-file-validate '" + entry.string() + "'"), 0) << ReadFile(entry);
}

// The distribution folder, made once for the suite.
class InstallEndToEnd : public ::testing::Test {
protected:
    static inline ScratchDir* scratch = nullptr;
    static inline bool made = false;
    static fs::path Dist() { return scratch->path / "dist"; }

    static void SetUpTestSuite() {
        scratch = new ScratchDir("e2e");
        // Disks small enough that the files always spread over two of them, whatever the
        // programs' size in this build.
        made = Shell("TERVIX_DISK_BYTES=600000 bash " TERVIX_SOURCE_DIR "/packaging/make_dist.sh " TERVIX_BIN_DIR " '" +
                     Dist().string() + "' >'" + (scratch->path / "dist.log").string() + "' 2>&1") == 0;
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override {
        for (const char* program : {"tervix", "tervix-install", "tervix-batch", "tervix-progman",
                                    "zdepth", "quantix", "pixport"})
            if (!fs::exists(fs::path(TERVIX_BIN_DIR) / program)) GTEST_SKIP() << program << " is not built";
        ASSERT_TRUE(made) << ReadFile(scratch->path / "dist.log");
        ASSERT_TRUE(fs::exists(Dist() / "disk1/install.inf"));
        ASSERT_TRUE(fs::exists(Dist() / "disk1/tervix-install"));
        ASSERT_TRUE(fs::is_directory(Dist() / "disk2"));
    }
};

TEST_F(InstallEndToEnd, InstallsHeadlessWithAScriptedUser) {
    const fs::path work = scratch->path / "headless", parent = work / "My Apps";
    const fs::path target = parent / "tervix";
    fs::create_directories(parent);
    win::testing::StartHeadless();
    register_installer_resources();
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    const fs::path before = fs::current_path();
    fs::current_path(Dist() / "disk1");
    installer_state() = InstallerState{};
    install_directories() = InstallDirectories{};
    set_default_script(nullptr);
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
        } else {
            steps.push_back(GetDlgItem(w, 401) ? "continue" : "other");
        }
        win::testing::KeyPress(VK_RETURN);
    });
    ASSERT_TRUE(start_installer());
    run_dialog_sequence();
    win::testing::SetIdleHook(nullptr);
    end_installer();
    StopProgramManagerService();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    fs::current_path(before);
    set_default_script(nullptr);
    EXPECT_EQ(steps, (std::vector<std::string>{"destination", "continue", "continue", "other"}));
    CheckInstalled(target, work / "data", work / "config");

    // The installed program starts and draws its window.
    EXPECT_EQ(Shell("cd / && '" + (target / "tervix").string() + "' --backend headless --screenshot '" +
                    (work / "shot.png").string() + "'"),
              0);
    EXPECT_TRUE(fs::exists(work / "shot.png"));
}

TEST_F(InstallEndToEnd, InstallsUnderXvfbThroughKeyPresses) {
#if defined(__SANITIZE_ADDRESS__)
    // The key script waits for windows with fixed pauses, which the sanitized program overruns;
    // the plain build runs this test, and the headless tests cover the same code here.
    GTEST_SKIP() << "the real-display key script runs in the plain build";
#endif
    if (!OnPath("xvfb-run") || !OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const fs::path work = scratch->path / "xvfb";
    fs::create_directories(work);
    Shell("xvfb-run -a -s '-screen 0 1024x768x24' bash " TERVIX_SOURCE_DIR
          "/tests/installer/end_to_end_xvfb.sh '" + Dist().string() + "' '" + work.string() +
          "' >'" + (work / "xvfb.log").string() + "' 2>&1");
    EXPECT_EQ(ReadFile(work / "steps"), "");
    EXPECT_EQ(ReadFile(work / "status"), "exit 0\n") << ReadFile(work / "install.log")
                                                     << ReadFile(work / "xvfb.log");
    CheckInstalled(work / "My Home/tervix", work / "data", work / "config");
    // The viewer is the desktop's, named in a folder of the user's that stays: nothing points
    // into the distribution, which may be removed.
    char viewer[512];
    GetPrivateProfileString("files", "viewer", "", viewer, sizeof viewer,
                            (work / "My Home/tervix/tervix.ini").c_str());
    EXPECT_EQ(std::string(viewer), (work / "data/tervix/pbrush.exe").string());
}

}  // namespace
}  // namespace installer::testing
