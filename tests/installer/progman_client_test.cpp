// The Program Manager client against a scripted server window: the conversation, the command
// strings, acknowledgements positive and negative, a terminate instead of an answer, no server.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "installer/copy_paths.h"
#include "installer/installer_state.h"
#include "installer/progman_client.h"
#include "installer_fixture.h"
#include "platform/user/testing.h"
#include "shell/progman_groups.h"

namespace installer::testing {
namespace {

using namespace win;

// How the scripted server replies to each execute: a positive acknowledgement, a negative one, a
// terminate where an acknowledgement is expected, or a data message where an acknowledgement is
// expected.
enum class Answer { positive, negative, terminate, data };

// What the scripted server records and how it behaves: its window, every command text in the order
// it arrived, the reply it gives, whether it stayed enabled through every additem, and how many
// terminates reached it.
struct Server {
    HWND window = nullptr;
    std::vector<std::string> commands;
    Answer answer = Answer::positive;
    bool was_enabled_during_items = true;
    int terminates_received = 0;
};
// One global because ServerProc is a plain window procedure with no other way to reach the test's
// state; SetUp resets it before each test creates the server window.
Server g_server;

std::string AtomName(ATOM atom) {
    char name[64] = {};
    GlobalGetAtomName(atom, name, sizeof name);
    return name;
}

// Answers an initiate only when both the application and the topic atom are PROGMAN, acknowledging
// with its own window and fresh atoms. For each execute it records the command text and replies as
// g_server.answer says.
LRESULT ServerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND client = reinterpret_cast<HWND>(wParam);
    switch (message) {
    case WM_DDE_INITIATE:
        if (AtomName(LOWORD(lParam)) == "PROGMAN" && AtomName(HIWORD(lParam)) == "PROGMAN")
            SendMessage(client, WM_DDE_ACK, WPARAM(hwnd),
                        MAKELPARAM(GlobalAddAtom("PROGMAN"), GlobalAddAtom("PROGMAN")));
        return 0;
    case WM_DDE_EXECUTE: {
        // The high word of lParam carries the command block's handle, turned back into an HGLOBAL
        // to read the command text.
        HGLOBAL block = GlobalHandleFromWord(HIWORD(lParam));
        g_server.commands.emplace_back(static_cast<const char*>(GlobalLock(block)));
        GlobalUnlock(block);
        // The &= keeps this true only if the window was enabled at every additem; a single
        // disabled one leaves it false for the rest of the test.
        if (g_server.commands.back().starts_with("[additem"))
            g_server.was_enabled_during_items &= IsWindowEnabled(hwnd) != FALSE;
        switch (g_server.answer) {
        case Answer::positive:
        case Answer::negative: {
            // Both replies carry 0x12; only the 0x8000 bit differs, and the client reports
            // kAckPositive for the positive reply and 0 for the negative one. The second word
            // echoes the command block's handle.
            const WORD status = g_server.answer == Answer::positive ? 0x8000 | 0x12 : 0x12;
            PostMessage(client, WM_DDE_ACK, WPARAM(hwnd), MAKELPARAM(status, HIWORD(lParam)));
            break;
        }
        case Answer::terminate: PostMessage(client, WM_DDE_TERMINATE, WPARAM(hwnd), 0); break;
        case Answer::data: PostMessage(client, WM_DDE_DATA, WPARAM(hwnd), 0); break;
        }
        return 0;
    }
    case WM_DDE_TERMINATE: ++g_server.terminates_received; return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class ProgmanClientTest : public ::testing::Test {
protected:
    ScratchDir dir{"progman"};

    // Order matters: the headless platform and resources come first, and any Program Manager
    // service left running is stopped so that only the scripted window answers. The client's DDE
    // window is made before the server class is registered.
    void SetUp() override {
        win::testing::StartHeadless();
        register_installer_resources();
        installer_state().instance = GetProgramInstance();
        StopProgramManagerService();
        ASSERT_TRUE(set_up_dde_window(GetProgramInstance()));
        WNDCLASS wc;
        wc.lpfnWndProc = ServerProc;
        wc.lpszClassName = "scriptedProgman";
        RegisterClass(&wc);
        // Reset before CreateWindow, so the new window handle is not wiped out by the reset.
        g_server = Server{};
        g_server.window =
            CreateWindow("scriptedProgman", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        // Source and installation both point at the scratch folder, so program paths in additem
        // start with it. tervix.png exists there and is given in full, while the missing
        // nowhere.png stays as written.
        install_directories() = {dir.path.string(), dir.path.string()};
        WriteFile(dir.path / "tervix.png", "icon");
    }
    // The server window goes first, then the client's DDE window, then any service the client
    // started.
    void TearDown() override {
        DestroyWindow(g_server.window);
        tear_down_dde_window();
        StopProgramManagerService();
    }
};

TEST_F(ProgmanClientTest, GroupsItemsShowAndExitInOrder) {
    ScriptFixture script(
        "[progman.groups]\r\nMainGroup,1\r\nOther\r\nThird,\r\n"
        "[MainGroup]\r\n\"TERVIX Main\",tervix,tervix.png,3\r\nHelp "
        "page,help/index.html,nowhere.png\r\n"
        "Bare,bare\r\n"
        "[Other]\r\nZDEPTH,zdepth,tervix.png\r\n");
    g_server.answer = Answer::negative;  // recorded, not acted on: every command still follows
    create_program_groups();
    const std::string d = dir.path.string();
    // Each group is deleted, created and filled in the order written, and a blank in an item name
    // is dropped ("Help page" becomes "Helppage"). Groups written without ",1" are then shown
    // minimized, MainGroup is created again, and Program Manager is told to exit.
    const std::vector<std::string> expected = {
        "[deletegroup(\"MainGroup\")]",
        "[creategroup(\"MainGroup\")]",
        "[additem(\"" + d + "/tervix\",\"TERVIX Main\",\"" + d + "/tervix.png\",3)]",
        "[additem(\"" + d + "/help/index.html\",\"Helppage\",\"nowhere.png\",0)]",
        "[additem(\"" + d + "/bare\",\"Bare\",\"\",0)]",
        "[deletegroup(\"Other\")]",
        "[creategroup(\"Other\")]",
        "[additem(\"" + d + "/zdepth\",\"ZDEPTH\",\"" + d + "/tervix.png\",0)]",
        "[deletegroup(\"Third\")]",
        "[creategroup(\"Third\")]",
        "[showgroup(\"Other\",2)]",
        "[showgroup(\"Third\",2)]",
        "[creategroup(\"MainGroup\")]",
        "[exitprogman(1)]"};
    EXPECT_EQ(g_server.commands, expected);
    // The server was disabled for at least one additem, and the next check shows it enabled again
    // afterwards.
    EXPECT_FALSE(g_server.was_enabled_during_items);
    EXPECT_TRUE(IsWindowEnabled(g_server.window));
}

TEST_F(ProgmanClientTest, AnswersEndTheWait) {
    HWND server = connect_dde("PROGMAN", "PROGMAN");
    ASSERT_EQ(server, g_server.window);
    // Each reply kind maps to a return value: positive gives kAckPositive, negative 0, a data
    // message 1, and a terminate 0.
    EXPECT_EQ(execute_dde(server, "[creategroup(A)]"), kAckPositive);
    g_server.answer = Answer::negative;
    EXPECT_EQ(execute_dde(server, "[creategroup(A)]"), 0);
    g_server.answer = Answer::data;
    EXPECT_EQ(execute_dde(server, "[creategroup(A)]"), 1);
    // A terminate instead of an answer ends the wait and is answered with a terminate.
    g_server.answer = Answer::terminate;
    EXPECT_EQ(execute_dde(server, "[creategroup(A)]"), 0);
    // The client's terminate is delivered only once pending messages are pumped.
    PumpPendingMessages();
    EXPECT_EQ(g_server.terminates_received, 1);
    EXPECT_EQ(g_server.commands.size(), 4u);
}

TEST_F(ProgmanClientTest, NoServerNoCommands) {
    // Nobody answers this name, not even the service that the client starts.
    EXPECT_EQ(connect_dde("NOBODY", "NOBODY"), nullptr);
    EXPECT_EQ(execute_dde(nullptr, "[creategroup(A)]"), 0);
    // A command of kMaxCommandBytes bytes is refused before anything is sent, as the empty command
    // list shows.
    EXPECT_EQ(execute_dde(g_server.window, std::string(kMaxCommandBytes, 'x')), 0);
    EXPECT_TRUE(g_server.commands.empty());
    // Without a section of groups nothing starts.
    ScriptFixture script("[other]\r\nx=1\r\n");
    // With the server window and the service both gone, a script without a groups section must not
    // start the service.
    DestroyWindow(g_server.window);
    StopProgramManagerService();
    create_program_groups();
    EXPECT_EQ(FindWindow("TervixProgramManager", nullptr), nullptr);
}

TEST(ProgmanCommands, Strings) {
    EXPECT_EQ(add_item_command("/opt/t/tervix", "Two Words", "", 0),
              "[additem(\"/opt/t/tervix\",\"Two Words\",\"\",0)]");
    EXPECT_EQ(show_group_minimized_command("G"), "[showgroup(\"G\",2)]");
}

// An install folder with a comma, parentheses, quotes and blanks: every command reaches the
// server's reader with its arguments as they were.
TEST(ProgmanCommands, OddInstallPathsSurviveTheServersReader) {
    // Folder and group names hold every character the command syntax uses: commas, quotes,
    // parentheses, blanks and a closing bracket.
    const std::string folder = "/opt/My, \"odd\" (x86) folder]";
    const std::string group = "Tools, (\"new\")";
    const struct {
        std::string text;
        std::vector<std::string> arguments;
    } cases[] = {
        {create_group_command(group), {group}},
        {delete_group_command(group), {group}},
        {show_group_minimized_command(group), {group, "2"}},
        {add_item_command(folder + "/tervix", "TERVIX \"2\", (beta)", folder + "/t.png", 3),
         {folder + "/tervix", "TERVIX \"2\", (beta)", folder + "/t.png", "3"}},
    };
    // Each command is parsed back by the server's own reader into exactly one command whose
    // arguments equal those passed in.
    for (const auto& c : cases) {
        std::vector<win::detail::ProgmanCommand> commands;
        ASSERT_TRUE(win::detail::ParseProgmanCommands(c.text, &commands)) << c.text;
        ASSERT_EQ(commands.size(), 1u) << c.text;
        EXPECT_EQ(commands[0].arguments, c.arguments) << c.text;
    }
}

}  // namespace
}  // namespace installer::testing
