// From `make dist` to the desktop menu: the distribution folder is made into a scratch folder,
// the installer runs on its script with a scripted user (headless, in this process), and the
// installed files, tervix.ini and the menu entries are checked; the installed tervix starts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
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
    // Every program with its man page, and every sample, the PNG ones and the animation's
    // frames too.
    for (const std::string program :
         {"tervix", "tervix-install", "tervix-batch", "tervix-depth", "tervix-reveal", "zdepth",
          "quantix", "pixport", "tervix-progman"}) {
        if (program != "tervix-install") {
            EXPECT_TRUE(fs::exists(target / program)) << program;
        }
        EXPECT_TRUE(fs::exists(target / "man" / (program + ".1"))) << program;
    }
    for (const char* file :
         {"tervix.png", "tervix.pal", "tervix.gpl", "help/index.html", "help/converters.html",
          "samples/letters.bmp", "samples/sphere.tga", "samples/sunset.klr",
          "samples/text_depth.png", "samples/sphere_dual.png", "samples/pyramid.jpg",
          "samples/ball/ball_00.bmp"})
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
    // The program's entry tells the desktop what it is and which files it opens.
    for (const char* line : {"\nComment=", "\nCategories=Graphics;",
                             "\nKeywords=", "\nMimeType=application/x-tervix-colors;\n"})
        EXPECT_NE(all.find(line), std::string::npos) << line << all;
    EXPECT_TRUE(all.find("/tervix %f\n") != std::string::npos ||
                all.find("/tervix\" %f\n") != std::string::npos)
        << all;
    EXPECT_NE(all.find("Name=Converters Guide"), std::string::npos) << all;
    EXPECT_NE(all.find("Icon=" + (target / "tervix.png").string()), std::string::npos) << all;
    EXPECT_TRUE(fs::is_directory(config / "menus/applications-merged") &&
                !fs::is_empty(config / "menus/applications-merged"));
    if (!OnPath("desktop-file-validate")) return;
    for (const fs::path& entry : entries)
        EXPECT_EQ(Shell("desktop-file-validate '" + entry.string() + "'"), 0) << ReadFile(entry);
}

// The disk folders of a distribution: disk1, disk2, ... as make_dist.sh numbers them.
int DiskCount(const fs::path& dist) {
    int count = 0;
    while (fs::is_directory(dist / ("disk" + std::to_string(count + 1)))) ++count;
    return count;
}

// The distribution folder, made once for the suite.
class InstallEndToEnd : public ::testing::Test {
protected:
    static inline ScratchDir* scratch = nullptr;
    static inline bool made = false;
    static fs::path Dist() { return scratch->path / "dist"; }

    static void SetUpTestSuite() {
        scratch = new ScratchDir("e2e");
        // Disks small enough that the files spread over two or more of them, but few enough
        // for the script's disk numbers, whatever the programs' size in this build (a
        // sanitized build's are several times larger).
        for (long disk_bytes = 600000; !made && disk_bytes < 100000000; disk_bytes *= 2)
            made = Shell("TERVIX_DISK_BYTES=" + std::to_string(disk_bytes) +
                         " bash " TERVIX_SOURCE_DIR "/packaging/make_dist.sh " TERVIX_BIN_DIR " '" +
                         Dist().string() + "' >'" + (scratch->path / "dist.log").string() +
                         "' 2>&1") == 0;
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    void SetUp() override {
        for (const char* program :
             {"tervix", "tervix-install", "tervix-batch", "tervix-depth", "tervix-reveal",
              "tervix-progman", "zdepth", "quantix", "pixport"})
            if (!fs::exists(fs::path(TERVIX_BIN_DIR) / program))
                GTEST_SKIP() << program << " is not built";
        ASSERT_TRUE(made) << ReadFile(scratch->path / "dist.log");
        ASSERT_TRUE(fs::exists(Dist() / "install.inf"));
        ASSERT_TRUE(fs::exists(Dist() / "tervix-install"));
        ASSERT_GE(DiskCount(Dist()), 2);
    }
};

// Installs headless from `dist` (started in that folder) into `target` with a scripted user who
// takes every default and answers the insert-disk prompt for disk N with `disk_folder(N)`.
// Returns the dialogs the user saw, in order.
std::vector<std::string> InstallHeadless(const fs::path& dist, const fs::path& work,
                                         const fs::path& target,
                                         const std::function<fs::path(int)>& disk_folder) {
    win::testing::StartHeadless();
    register_installer_resources();
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    const fs::path before = fs::current_path();
    fs::current_path(dist);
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
        std::string kind = DialogKind(w);
        if (kind == "destination") SetDlgItemText(w, 200, target.c_str());
        if (kind == "disk") {
            char label[64] = {};
            GetDlgItemText(w, 12, label, sizeof label);  // "TERVIX Disk N"
            const int disk = label[0] ? label[std::strlen(label) - 1] - '0' : 0;
            kind += " " + std::to_string(disk);
            SetDlgItemText(w, 11, disk_folder(disk).c_str());
        }
        steps.push_back(kind);
        win::testing::KeyPress(VK_RETURN);
    });
    EXPECT_TRUE(start_installer());
    run_dialog_sequence();
    win::testing::SetIdleHook(nullptr);
    end_installer();
    StopProgramManagerService();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    fs::current_path(before);
    set_default_script(nullptr);
    return steps;
}

// Every file of every disk folder is installed (in the sub-folder its copy job names), with the
// same bytes.
void CheckSameFiles(const std::vector<fs::path>& disks, const fs::path& target) {
    std::map<std::string, fs::path> installed;
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (entry.is_regular_file()) installed[entry.path().filename().string()] = entry.path();
    size_t files = 0;
    for (const fs::path& disk : disks)
        for (const auto& entry : fs::directory_iterator(disk)) {
            const std::string name = entry.path().filename().string();
            ++files;
            ASSERT_TRUE(installed.count(name)) << name;
            EXPECT_TRUE(ReadFile(installed[name]) == ReadFile(entry.path())) << name;
        }
    EXPECT_GT(files, 20u);
}

TEST_F(InstallEndToEnd, InstallsHeadlessWithAScriptedUser) {
    const fs::path work = scratch->path / "headless", parent = work / "My Apps";
    const fs::path target = parent / "tervix";
    fs::create_directories(parent);
    const std::vector<std::string> steps =
        InstallHeadless(Dist(), work, target, [](int) { return fs::path("/nonexistent"); });
    // Every disk lies beside the first: no insert-disk prompt.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"destination", "progress", "progress", "completion"}));
    CheckInstalled(target, work / "data", work / "config");

    // The installed program starts and draws its window.
    EXPECT_EQ(Shell("cd / && '" + (target / "tervix").string() +
                    "' --backend headless --screenshot '" + (work / "shot.png").string() + "'"),
              0);
    EXPECT_TRUE(fs::exists(work / "shot.png"));
}

// Disk 2 is somewhere else (another medium): the prompt asks for it once; the user types its
// folder, and every later file of it is found there. A disk after it is looked for beside the
// typed folder, so it is asked for once too.
TEST_F(InstallEndToEnd, AsksOnceForEachDiskThatIsNotBesideTheFirst) {
    const fs::path work = scratch->path / "moved", dist = work / "dist", target = work / "tervix";
    const fs::path medium = work / "USB stick" / "disk2";
    fs::create_directories(medium.parent_path());
    fs::copy(Dist(), dist, fs::copy_options::recursive);
    fs::rename(dist / "disk2", medium);
    const int disks = DiskCount(Dist());
    const std::vector<std::string> steps = InstallHeadless(dist, work, target, [&](int disk) {
        return disk == 2 ? medium : dist / ("disk" + std::to_string(disk));
    });
    std::vector<std::string> expected{"destination", "progress"};
    for (int disk = 2; disk <= disks; ++disk) expected.push_back("disk " + std::to_string(disk));
    expected.insert(expected.end(), {"progress", "completion"});
    EXPECT_EQ(steps, expected);
    CheckInstalled(target, work / "data", work / "config");
    std::vector<fs::path> folders{dist / "disk1", medium};
    for (int disk = 3; disk <= disks; ++disk)
        folders.push_back(dist / ("disk" + std::to_string(disk)));
    CheckSameFiles(folders, target);
}

// SIGTERM (the session ending) ends the installer at once, without the exit question, in
// whatever dialog it waits; what it copied stays.
TEST_F(InstallEndToEnd, TerminateEndsTheInstallerAtOnceUnderXvfb) {
    if (!OnPath("xvfb-run") || !OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xprop"))
        GTEST_SKIP() << "Xvfb, xdotool or xprop is not installed";
    const fs::path work = scratch->path / "terminate", dist = work / "dist";
    fs::create_directories(work);
    fs::copy(Dist(), dist, fs::copy_options::recursive);
    // Display numbers are looked for from one of this process's own: X servers started by tests
    // running at the same time do not race for the same number.
    Shell("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n " + std::to_string(200 + getpid() % 500) +
          " -s '-screen 0 1024x768x24' bash " TERVIX_SOURCE_DIR
          "/tests/installer/terminate_xvfb.sh '" +
          dist.string() + "' '" + work.string() + "' >'" + (work / "xvfb.log").string() + "' 2>&1");
    EXPECT_EQ(ReadFile(work / "steps"), "") << ReadFile(work / "xvfb.log");
    EXPECT_EQ(ReadFile(work / "status"), "exit 0\nexit 0\n")
        << ReadFile(work / "install1.log") << ReadFile(work / "install2.log");
    // Disk 1's files were copied before the prompt for disk 2, and stay.
    size_t kept = 0;
    for (const auto& entry : fs::directory_iterator(dist / "disk1")) {
        const fs::path name = entry.path().filename();
        if (name == "install.inf" || name == "tervix-install") continue;
        kept += fs::exists(work / "home/tervix" / name) ? 1 : 0;
    }
    EXPECT_GT(kept, 0u);
}

TEST_F(InstallEndToEnd, InstallsUnderXvfbThroughKeyPresses) {
    if (!OnPath("xvfb-run") || !OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("xprop") ||
        !OnPath("xwininfo"))
        GTEST_SKIP() << "Xvfb, xdotool, xprop or xwininfo is not installed";
    // Disk 2 lies elsewhere, so the insert-disk prompt is answered by typing its folder.
    const fs::path work = scratch->path / "xvfb", dist = work / "dist";
    const fs::path medium = work / "USB stick" / "disk2";
    fs::create_directories(medium.parent_path());
    fs::copy(Dist(), dist, fs::copy_options::recursive);
    fs::rename(dist / "disk2", medium);
    // Built with ASan, the installer on a real display would end with status 1 over a few bytes
    // that the X11 libraries SDL loads and unloads at run time keep at exit: the leak check is
    // left to the headless tests, while memory errors are still caught here.
    Shell(
        "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' bash " TERVIX_SOURCE_DIR
        "/tests/installer/end_to_end_xvfb.sh '" +
        dist.string() + "' '" + work.string() + "' '" + medium.string() + "' " +
        std::to_string(DiskCount(Dist())) + " >'" + (work / "xvfb.log").string() + "' 2>&1");
    EXPECT_EQ(ReadFile(work / "steps"), "");
    EXPECT_EQ(ReadFile(work / "status"), "exit 0\n")
        << ReadFile(work / "install.log") << ReadFile(work / "xvfb.log");
    CheckInstalled(work / "My Home/tervix", work / "data", work / "config");
    std::vector<fs::path> folders{dist / "disk1", medium};
    for (int disk = 3; disk <= DiskCount(Dist()); ++disk)
        folders.push_back(dist / ("disk" + std::to_string(disk)));
    CheckSameFiles(folders, work / "My Home/tervix");
    // The viewer is the desktop's, named in a folder of the user's that stays: nothing points
    // into the distribution, which may be removed.
    char viewer[512];
    GetPrivateProfileString("files", "viewer", "", viewer, sizeof viewer,
                            (work / "My Home/tervix/tervix.ini").c_str());
    EXPECT_EQ(std::string(viewer), (work / "data/tervix/pbrush.exe").string());
}

}  // namespace
}  // namespace installer::testing
