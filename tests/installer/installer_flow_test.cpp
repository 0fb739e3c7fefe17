// The installer's flow headless: dialogs driven by a scripted user through the real modal
// loops, files copied from scratch disks, tervix.ini and the desktop menu entries.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <map>
#include <vector>

#include "installer/copy_events.h"
#include "installer/copy_paths.h"
#include "installer/installer_flow.h"
#include "installer/installer_state.h"
#include "installer/progress_bar.h"
#include "installer/progress_dialog.h"
#include "installer_fixture.h"
#include "platform/user/testing.h"

namespace installer::testing {
namespace {

using namespace win;

std::string Text(HWND w, int id) {
    char text[512];
    GetDlgItemText(w, id, text, sizeof text);
    return text;
}

const char* const kScript =
    "; TERVIX distribution\r\n"
    "[data]\r\ndefdir=/nonexistent/default\r\n"
    "[needed.space]\r\nminspace=1000\r\n"
    "[disks]\r\n1=.,\"TERVIX Disk 1\"\r\n2=../disk2,\"TERVIX Disk 2\"\r\n"
    "[app.copy.sections]\r\n#program.files,0:\r\n#doc.files,0:doc\r\n"
    "[program.files]\r\n1:tervix,\"TERVIX\"\r\n1:tervix.png\r\n2:zdepth,\"ZDEPTH\"\r\n1:*notes."
    "txt\r\n"
    "[doc.files]\r\n1:?*.html,\"Help pages\"\r\n"
    "[progman.groups]\r\nTERVIX Test,1\r\n"
    "[TERVIX Test]\r\nTERVIX,tervix,tervix.png,0\r\nHelp,doc/index.html,missing.png\r\n";

// HOME set for a test's lifetime.
struct HomeFolder {
    std::string before = std::getenv("HOME") ? std::getenv("HOME") : "";
    explicit HomeFolder(const fs::path& home) { setenv("HOME", home.c_str(), 1); }
    ~HomeFolder() { setenv("HOME", before.c_str(), 1); }
};

class InstallerFlowTest : public ::testing::Test {
protected:
    ScratchDir scratch{"flow"};
    fs::path disk1 = scratch.path / "dist/disk1", disk2 = scratch.path / "dist/disk2";
    fs::path target = scratch.path / "Installed Here";
    fs::path before = fs::current_path();
    std::vector<std::string> seen;
    std::map<std::string, std::function<void(HWND, int)>> script;
    std::map<std::string, int> counts;

    void SetUp() override {
        win::testing::StartHeadless();
        register_installer_resources();
        setenv("XDG_DATA_HOME", (scratch.path / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch.path / "config").c_str(), 1);
        WriteFile(disk1 / "install.inf", kScript);
        WriteFile(disk1 / "tervix", "program");
        WriteFile(disk1 / "tervix.png", "icon");
        WriteFile(disk1 / "readme notes.txt", "left out");
        WriteFile(disk1 / "index.html", "<html>");
        WriteFile(disk2 / "zdepth", "converter");
        fs::current_path(disk1);
        installer_state() = InstallerState{};
        install_directories() = InstallDirectories{};
        set_default_script(nullptr);
        win::testing::SetIdleHook([this] { Step(); });
    }
    void TearDown() override {
        std::string trail;
        for (const std::string& kind : seen) trail += kind + " ";
        if (HasFailure()) std::printf("seen: %s\n", trail.c_str());
        win::testing::SetIdleHook(nullptr);
        end_installer();
        MSG msg;  // the quit message of the main window's end stays with this test
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        StopProgramManagerService();
        set_default_script(nullptr);
        fs::current_path(before);
        win::testing::TakeMessageBoxLog();
    }

    void Step() {
        if (seen.size() > 100) {  // a script that does not end the installation
            ADD_FAILURE() << "too many steps";
            PostQuitMessage(0);
            return;
        }
        HWND w = GetActiveWindow();
        const std::string kind = DialogKind(w);
        seen.push_back(kind);
        auto action = script.find(kind);
        if (action != script.end()) action->second(w, counts[kind]++);
    }
    void Type(HWND w, int id, const std::string& text) {
        SetDlgItemText(w, id, text.c_str());
        KeyPress(VK_RETURN);
    }
    static void KeyPress(int key) { win::testing::KeyPress(key); }

    std::string Profile(const char* section, const char* key) {
        char value[512];
        GetPrivateProfileString(section, key, "<none>", value, sizeof value,
                                (target / "tervix.ini").c_str());
        return value;
    }
};

TEST_F(InstallerFlowTest, InstallsCopiesWritesSettingsAndMakesTheMenuGroup) {
    std::string default_shown;
    script["destination"] = [&](HWND w, int n) {
        if (n == 0) {
            default_shown = Text(w, 200);
            Type(w, 200, "relative/dir");  // no full path: refused, the dialog comes back
        } else {
            Type(w, 200, target.string());
        }
    };
    script["box"] = [](HWND, int) { KeyPress(VK_RETURN); };
    script["progress"] = [](HWND, int) { KeyPress(VK_RETURN); };  // Continue, twice
    script["completion"] = [](HWND, int) { KeyPress(VK_RETURN); };
    ASSERT_TRUE(start_installer());
    EXPECT_EQ(install_directories().source, disk1.string());
    run_dialog_sequence();

    EXPECT_EQ(default_shown, "/nonexistent/default");
    EXPECT_EQ(win::testing::TakeMessageBoxLog(),
              "Install Error\nPlease enter the full path of the destination directory (starting "
              "with / or ~/).");
    EXPECT_EQ(ReadFile(target / "tervix"), "program");
    EXPECT_EQ(ReadFile(target / "zdepth"), "converter");  // from disk 2, found by its entry
    EXPECT_EQ(ReadFile(target / "doc/index.html"), "<html>");
    EXPECT_FALSE(fs::exists(target / "readme notes.txt"));  // "*" items are left out
    EXPECT_EQ(Profile("directories", "source"), target.string());
    EXPECT_EQ(Profile("directories", "color"), target.string());
    EXPECT_TRUE(Profile("files", "viewer").ends_with("/pbrush.exe"));
    EXPECT_EQ(counts["completion"], 1);

    // The group became a menu folder with one entry per item.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(scratch.path / "data/applications"))
        entries.push_back(ReadFile(entry.path()));
    ASSERT_EQ(entries.size(), 2u);
    const std::string all = entries[0] + entries[1];
    EXPECT_NE(all.find("Name=TERVIX\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Icon=" + (target / "tervix.png").string()), std::string::npos) << all;
    EXPECT_NE(all.find("Installed"), std::string::npos) << all;
}

TEST_F(InstallerFlowTest, MissingDiskPromptsAndExitDuringCopyStopsEverything) {
    fs::rename(disk2, scratch.path / "moved");
    script["destination"] = [&](HWND w, int) { Type(w, 200, target.string()); };
    script["progress"] = [](HWND, int n) {
        if (n == 0) KeyPress(VK_RETURN);
    };
    // Disk 2 is found where the user says; later "."-relative items are looked for there too,
    // so disk 1's help page is missing: Cancel asks whether to stop (No keeps the prompt, Yes
    // stops), and no file copy error follows.
    script["disk"] = [&](HWND w, int n) {
        EXPECT_EQ(Text(w, 12), n == 0 ? "TERVIX Disk 2" : "TERVIX Disk 1");
        // Continue while copying does nothing.
        EXPECT_TRUE(installer_state().busy);
        SendMessage(installer_state().progress_dialog, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(counts["disk"], n + 1);
        if (n == 0) {
            Type(w, 11, (scratch.path / "moved").string());
        } else {
            KeyPress(VK_ESCAPE);
        }
    };
    script["box"] = [&](HWND, int n) { KeyPress(n == 0 ? 'N' : 'Y'); };
    ASSERT_TRUE(start_installer());
    run_dialog_sequence();
    EXPECT_EQ(ReadFile(target / "zdepth"), "converter");
    EXPECT_EQ(install_directories().source, (scratch.path / "moved").string());
    EXPECT_EQ(installer_state().main_window, nullptr);
    EXPECT_EQ(counts["completion"], 0);
    EXPECT_EQ(counts["error"], 0);
    EXPECT_EQ(counts["disk"], 3);  // disk 2, then disk 1's prompt until Yes
    EXPECT_EQ(counts["box"], 2);
    const std::string question =
        "Install Error\nThe files of this disk cannot be copied without it.\nDo you want to stop "
        "Install ?";
    EXPECT_EQ(win::testing::TakeMessageBoxLog(), question + "\n" + question);
    EXPECT_FALSE(fs::exists(target / "doc/index.html"));
    // The settings file is written also when copying was stopped.
    EXPECT_EQ(Profile("directories", "destination"), target.string());
}

// A file that could not be copied is never taken as done: the error dialog names it, Retry
// copies it once the cause is gone, Ignore passes it over.
TEST_F(InstallerFlowTest, FilesThatCannotBeCopiedBringUpTheErrorDialog) {
    fs::create_directories(target / "tervix");         // the output cannot be created
    const bool checks_permissions = ::geteuid() != 0;  // root reads any file
    if (checks_permissions) fs::permissions(disk1 / "tervix.png", fs::perms::none);
    std::vector<std::string> messages;
    script["destination"] = [&](HWND w, int) { Type(w, 200, target.string()); };
    script["progress"] = [](HWND, int) { KeyPress(VK_RETURN); };
    script["completion"] = [](HWND, int) { KeyPress(VK_RETURN); };
    script["error"] = [&](HWND w, int n) {
        messages.push_back(Text(w, 4001));
        if (n == 0) {
            fs::remove(target / "tervix");
            KeyPress('R');
        } else {
            KeyPress('I');
        }
    };
    ASSERT_TRUE(start_installer());
    run_dialog_sequence();
    std::vector<std::string> expected = {"Access denied. Unable to copy file.\n" +
                                         (target / "tervix").string()};
    if (checks_permissions)
        expected.push_back("Access denied. Unable to copy file.\n" +
                           (disk1 / "tervix.png").string());
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(ReadFile(target / "tervix"), "program");
    EXPECT_EQ(fs::exists(target / "tervix.png"), !checks_permissions);
    EXPECT_EQ(ReadFile(target / "zdepth"), "converter");  // the later items are copied
    EXPECT_EQ(counts["completion"], 1);
}

// What the destination dialog refuses, and why; an accepted folder is tried by making it and a
// file in it, and what the try made is gone again.
TEST_F(InstallerFlowTest, DestinationsThatCannotBeUsedAreRefusedWithTheirReason) {
    WriteFile(scratch.path / "a file", "x");
    const struct {
        std::string typed;
        TextId problem;
    } cases[] = {
        {"relative/dir", kTextNotFullPath},
        {"", kTextNotFullPath},
        {"/proc/tervix", kTextCannotWrite},
        {(scratch.path / "a file").string(), kTextUnderFile},
        {(scratch.path / "a file/tervix").string(), kTextUnderFile},
        // The installer makes one folder, not its parents.
        {(scratch.path / "new/deeper").string(), kTextCannotWrite},
        {(scratch.path / "new").string(), TextId(0)},
        {scratch.path.string(), TextId(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(destination_problem(c.typed), c.problem);
    }
    EXPECT_FALSE(fs::exists(scratch.path / "new"));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 2);

    const HomeFolder home(scratch.path / "home");
    EXPECT_EQ(home_expanded("~/tervix"), (scratch.path / "home/tervix").string());
    EXPECT_EQ(home_expanded("~"), (scratch.path / "home").string());
    EXPECT_EQ(home_expanded("~other/tervix"), "~other/tervix");
    EXPECT_EQ(home_expanded("/opt/~/x"), "/opt/~/x");
}

// "~/" typed in the dialog is the home folder, and the installation goes there.
TEST_F(InstallerFlowTest, TildeIsTheHomeFolder) {
    const HomeFolder home(scratch.path / "home");
    fs::create_directories(scratch.path / "home");
    script["destination"] = [&](HWND w, int) { Type(w, 200, "~/tervix"); };
    script["progress"] = [](HWND, int) { KeyPress(VK_RETURN); };
    script["completion"] = [](HWND, int) { KeyPress(VK_RETURN); };
    ASSERT_TRUE(start_installer());
    run_dialog_sequence();
    EXPECT_EQ(win::testing::TakeMessageBoxLog(), "");
    EXPECT_EQ(ReadFile(scratch.path / "home/tervix/tervix"), "program");
}

TEST_F(InstallerFlowTest, ExitAnsweredNoKeepsTheDialogYesEnds) {
    script["destination"] = [&](HWND w, int n) {
        if (n == 0) SetDlgItemText(w, 200, "/typed/Path");
        KeyPress(VK_ESCAPE);
        if (n == 0) {
            EXPECT_EQ(Text(w, 200), "/typed/Path");
        }
    };
    script["box"] = [](HWND, int n) { KeyPress(n == 0 ? 'N' : 'Y'); };
    ASSERT_TRUE(start_installer());
    run_dialog_sequence();
    EXPECT_EQ(counts["destination"], 2);
    EXPECT_EQ(counts["progress"], 0);
    EXPECT_TRUE(install_directories().installation.empty());
}

TEST_F(InstallerFlowTest, F3BetweenItemsIsTheExitRequest) {
    script["box"] = [](HWND, int n) { KeyPress(n == 0 ? 'N' : 'Y'); };
    ASSERT_TRUE(start_installer());
    PostMessage(installer_state().main_window, WM_KEYDOWN, VK_F3, 0);
    EXPECT_TRUE(check_messages());  // answered No: copying goes on
    EXPECT_NE(installer_state().main_window, nullptr);
    PostMessage(installer_state().main_window, WM_KEYDOWN, VK_F3, 0);
    EXPECT_FALSE(check_messages());  // Yes: the main window ends and the quit message stops it
    EXPECT_EQ(installer_state().main_window, nullptr);
    EXPECT_EQ(counts["box"], 2);
}

TEST(copy_error_message, TextsByCode) {
    win::testing::StartHeadless();
    register_installer_resources();
    EXPECT_EQ(copy_error_message(2, "/d/x"), "File not found. Unable to copy file.\n/d/x");
    EXPECT_EQ(copy_error_message(30, "/d/x"), "DOS Error #30\n/d/x");
    EXPECT_EQ(copy_error_message(40, "/d/x"), "Network error. Unable to copy file.\n/d/x");
    EXPECT_EQ(copy_error_message(29, "/"), "Write error. Unable to copy file.\n/");
    EXPECT_TRUE(is_left_out("1:*readme.txt,\"x\""));
    EXPECT_FALSE(is_left_out("1:readme.txt"));
}

}  // namespace
}  // namespace installer::testing
