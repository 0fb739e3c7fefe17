// An impatient user, played by a fixed seed: random keys, clicks and typed folders, often typed
// ahead of the installer, through its dialogs' real message loops, install after install (with
// disk 2 where the script says, or moved so that the disk prompt asks for it). No dialog may open
// inside another of its kind, every install ends cleanly, and what it holds stays bounded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>

#include "installer/copy_paths.h"
#include "installer/installer_flow.h"
#include "installer/installer_state.h"
#include "installer_fixture.h"
#include "platform/user/testing.h"
#include "tests/platform/nested_dialogs.h"

namespace installer::testing {
namespace {

using namespace win;
namespace wt = win::testing;

constexpr unsigned kSeed = 20;
constexpr int kActions = 2000;      // what the user does, in bursts of one to four
constexpr int kClosingSteps = 100;  // to end an install once the user is done
constexpr size_t kHeapGrowthLimit = size_t(48) << 20;

const char* const kScript =
    "[data]\r\ndefdir=/nonexistent/default\r\n"
    "[needed.space]\r\nminspace=1000\r\n"
    "[disks]\r\n1=.,\"TERVIX Disk 1\"\r\n2=../disk2,\"TERVIX Disk 2\"\r\n"
    "[app.copy.sections]\r\n#program.files,0:\r\n#doc.files,0:doc\r\n"
    "[program.files]\r\n1:tervix,\"TERVIX\"\r\n2:zdepth,\"ZDEPTH\"\r\n"
    "[doc.files]\r\n1:?*.html,\"Help pages\"\r\n"
    "[progman.groups]\r\nTERVIX Random,1\r\n"
    "[TERVIX Random]\r\nTERVIX,tervix,tervix.png,0\r\n";

std::string kind_of(HWND w) {
    char caption[64] = {};
    GetWindowText(w, caption, sizeof caption);
    return DialogKind(w) + ": " + caption;
}

class InstallerRandomInputTest : public ::testing::Test {
protected:
    ScratchDir scratch{"random"};
    fs::path disk1 = scratch.path / "dist/disk1", disk2 = scratch.path / "dist/disk2";
    fs::path moved = scratch.path / "moved";
    fs::path before = fs::current_path();
    std::mt19937 random{kSeed};
    int actions = 0;
    size_t peak_heap = 0;

    void SetUp() override {
        wt::StartHeadless();
        register_installer_resources();
        setenv("XDG_DATA_HOME", (scratch.path / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch.path / "config").c_str(), 1);
        WriteFile(disk1 / "install.inf", kScript);
        WriteFile(disk1 / "tervix", "program");
        WriteFile(disk1 / "index.html", "<html>");
        WriteFile(disk2 / "zdepth", "converter");
        fs::create_directories(scratch.path / "target");
        WriteFile(scratch.path / "a file", "not a folder");
    }
    void TearDown() override {
        wt::SetIdleHook(nullptr);
        StopProgramManagerService();
        set_default_script(nullptr);
        fs::current_path(before);
        wt::TakeMessageBoxLog();
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    HWND front_window() const {
        std::vector<HWND> open = wt::OpenModalWindows();
        return open.empty() ? installer_state().main_window : open.back();
    }

    // Folders inside the scratch folder only (the installer writes where it is told), some
    // that do not exist yet, a file, a relative one, and nothing at all.
    void type_folder() {
        const std::string s = scratch.path.string();
        const std::string folders[] = {s + "/target",
                                       s + "/target/new",
                                       s + "/moved",
                                       s + "/dist/disk2",
                                       s + "/a file",
                                       "relative/dir",
                                       ""};
        if (HWND focus = GetFocus()) SendMessage(focus, EM_SETSEL, 0, -1);
        wt::TypeText(folders[pick(0, int(std::size(folders)) - 1)]);
        if (pick(0, 1)) wt::KeyPress(VK_RETURN);
    }

    void click() {
        HWND w = pick(0, 3) ? front_window() : installer_state().main_window;
        std::vector<HWND> buttons;
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char name[16] = {};
            GetClassName(c, name, sizeof name);
            if (std::string(name) == "button") buttons.push_back(c);
        }
        RECT r;
        if (buttons.empty()) {
            if (w && GetClientRect(w, &r)) wt::Click(w, pick(0, r.right), pick(0, r.bottom));
            return;
        }
        HWND button = buttons[size_t(pick(0, int(buttons.size()) - 1))];
        GetClientRect(button, &r);
        wt::Click(button, r.right / 2, r.bottom / 2);
    }

    void one_action() {
        static constexpr char kLetters[] = "CEYNROX0123456789";
        static constexpr int kMoves[] = {VK_TAB, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_SPACE};
        const int roll = pick(0, 99);
        if (roll < 20)
            wt::KeyPress(VK_RETURN);
        else if (roll < 32)
            wt::KeyPress(VK_ESCAPE);
        else if (roll < 45)
            wt::KeyPress(kLetters[pick(0, int(sizeof kLetters) - 2)]);
        else if (roll < 58)
            wt::KeyPress(kMoves[pick(0, 5)], pick(0, 2) == 0);
        else if (roll < 75)
            type_folder();
        else if (roll < 97)
            click();
        else
            wt::KeyPress(VK_F3);  // the exit request
    }

    void act() {
        const int burst = pick(1, 4);
        wt::TypeAhead([&] {
            for (int i = 0; i < burst; ++i) one_action();
        });
        actions += burst;
        // Something always arrives, so that no modal loop takes the user for gone.
        if (HWND main = installer_state().main_window) PostMessage(main, WM_NULL, 0, 0);
    }

    // Ends the install: Yes in a message box, Exit in the error dialog, else Escape or F3.
    void close_front(int step) {
        const std::string kind = DialogKind(front_window());
        if (kind == "box")
            wt::KeyPress('Y');
        else if (kind == "error")
            wt::KeyPress('E');
        else
            wt::KeyPress(step % 4 == 3 ? VK_F3 : VK_ESCAPE);
    }

    void check_now() {
        wt::expect_no_dialog_inside_its_kind(kind_of);
        peak_heap = std::max(peak_heap, wt::HeapInUse());
    }

    // One install from start to end, disk 2 in its place or moved.
    void install(bool disk2_moved) {
        fs::remove_all(scratch.path / "target/new");
        fs::remove_all(disk2_moved ? disk2 : moved);
        WriteFile((disk2_moved ? moved : disk2) / "zdepth", "converter");
        fs::current_path(disk1);
        installer_state() = InstallerState{};
        install_directories() = InstallDirectories{};
        set_default_script(nullptr);
        int closing = 0;
        wt::SetIdleHook([&] {
            check_now();
            if (actions < kActions && !HasFailure())
                act();
            else if (closing < kClosingSteps)
                close_front(closing++);
        });
        ASSERT_TRUE(start_installer());
        run_dialog_sequence();
        EXPECT_LT(closing, kClosingSteps) << "the install did not end";
        EXPECT_TRUE(wt::OpenModalWindows().empty());
        end_installer();
        wt::SetIdleHook(nullptr);
        MSG msg;  // the quit message of the main window's end
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }
};

TEST_F(InstallerRandomInputTest, AnImpatientUserNeverOpensADialogTwiceAndEveryInstallEnds) {
    // The shared system-colour brushes are made at their first use and kept: all made now, they
    // do not count as what an install leaves behind.
    for (int index = 0; GetSysColorBrush(index); ++index) {}
    install(false);  // the first install also registers what every later one shares
    const size_t windows_before = wt::LiveWindowCount();
    const size_t objects_before = wt::LiveDrawingObjectCount();
    const size_t heap_before = wt::HeapInUse();
    peak_heap = heap_before;
    int installs = 1;
    while (actions < kActions && !HasFailure()) {
        install(installs % 2 == 1);
        ++installs;
        EXPECT_EQ(wt::LiveWindowCount(), windows_before);
        EXPECT_EQ(wt::LiveDrawingObjectCount(), objects_before);
    }
    EXPECT_LT(peak_heap - heap_before, kHeapGrowthLimit);
    std::printf(
        "random input: %d actions, %d installs, heap %zu KB at the start, peak +%zu KB, "
        "end %+lld KB\n",
        actions, installs, heap_before >> 10, (peak_heap - heap_before) >> 10,
        (static_cast<long long>(wt::HeapInUse()) - static_cast<long long>(heap_before)) / 1024);
}

}  // namespace
}  // namespace installer::testing
