// The Program Manager service's DDE conversation, driven by a client window as the installer
// drives it: initiate, execute with acknowledgements, terminate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "kernel/kernel.h"
#include "saved_environment.h"
#include "shell/shell.h"
#include "user/testing.h"
#include "user/user.h"

namespace {

namespace fs = std::filesystem;
using namespace win;

// Filled by ClientProc and cleared before each exchange, so index 0 is always the server's first
// reply.
std::vector<MSG> received;  // what the client window got

LRESULT ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Keeps only messages in the DDE range, with lParam raw, so Initiate and Execute can unpack
    // the atoms and handle words themselves.
    if (message >= WM_DDE_FIRST && message <= WM_DDE_EXECUTE) {
        received.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class DdeTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::testing::StartHeadless();
        char pattern[] = "/tmp/tervix-dde-XXXXXX";
        // Both XDG folders point under root_, so the service's menu files land there. environment_
        // puts the old values back.
        root_ = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        WNDCLASS wc;
        wc.lpfnWndProc = ClientProc;
        wc.lpszClassName = "ddeTestClient";
        RegisterClass(&wc);
        // A hidden, zero-size window that serves only as the conversation partner whose handle
        // goes in wParam.
        client_ =
            CreateWindow("ddeTestClient", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        received.clear();
    }
    void TearDown() override {
        // Stopping the service lets the next test start with no server window, which
        // ConversationCreatesTheGroupAndEndsWithTerminate checks first.
        StopProgramManagerService();
        DestroyWindow(client_);
        fs::remove_all(root_);
    }

    // Initiate as the installer does; returns the window that answered.
    HWND Initiate(HWND server, const char* application, const char* topic) {
        received.clear();
        // SendMessage returns only after the server has handled the initiate, so any
        // acknowledgement is already in `received` when the atoms are deleted.
        ATOM app = GlobalAddAtom(application), top = GlobalAddAtom(topic);
        SendMessage(server, WM_DDE_INITIATE, WPARAM(client_), MAKELPARAM(app, top));
        GlobalDeleteAtom(app);
        GlobalDeleteAtom(top);
        // No reply, or a reply that is not an acknowledgement, means the server declined. This
        // happens, for example, when the application is "OTHER".
        if (received.empty() || received[0].message != WM_DDE_ACK) return nullptr;
        char name[32];
        // The acknowledgement carries its own application atom (low word) and topic atom (high
        // word). The client reads the name and then deletes both atoms.
        EXPECT_GT(GlobalGetAtomName(LOWORD(received[0].lParam), name, sizeof name), 0u);
        EXPECT_STRCASEEQ(name, "PROGMAN");
        GlobalDeleteAtom(LOWORD(received[0].lParam));
        GlobalDeleteAtom(HIWORD(received[0].lParam));
        // The acknowledgement's wParam is the window that will carry on the conversation.
        return reinterpret_cast<HWND>(received[0].wParam);
    }

    // Posts the command in a shared block; returns the acknowledgement's status word.
    int Execute(HWND server, const char* command) {
        received.clear();
        // The block has room for the terminating zero.
        HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, std::strlen(command) + 1);
        std::strcpy(static_cast<char*>(GlobalLock(block)), command);
        GlobalUnlock(block);
        // Posted rather than sent, so the server handles it only inside PumpPendingMessages, and
        // its acknowledgement arrives before that call returns.
        PostMessage(server, WM_DDE_EXECUTE, WPARAM(client_),
                    MAKELPARAM(0, GlobalHandleWord(block)));
        PumpPendingMessages();
        // -1 marks "no acknowledgement from this server", apart from 0, a negative
        // acknowledgement.
        int status = -1;
        if (!received.empty() && received[0].message == WM_DDE_ACK &&
            received[0].wParam == WPARAM(server)) {
            // The acknowledgement echoes the command block in its high word. The low word is the
            // status, where 0x8000 is the positive-acknowledgement bit.
            EXPECT_EQ(HIWORD(received[0].lParam), GlobalHandleWord(block));
            status = LOWORD(received[0].lParam);
        }
        // The client frees the block only after the acknowledgement, while the server may still be
        // reading it.
        GlobalFree(block);
        return status;
    }

    // Null whenever no service window exists.
    HWND Server() { return FindWindow("TervixProgramManager", nullptr); }

    fs::path root_;
    HWND client_ = nullptr;
    SavedEnvironment environment_{"XDG_DATA_HOME", "XDG_CONFIG_HOME"};
};

TEST_F(DdeTest, ConversationCreatesTheGroupAndEndsWithTerminate) {
    EXPECT_EQ(Server(), nullptr);
    // "PROGMAN" does not start a program. It brings up the service inside this test's own process.
    ASSERT_GT(WinExec("PROGMAN", SW_SHOWNORMAL), 31u);  // starts the service in this process
    const HWND server = Server();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(Initiate(server, "OTHER", "PROGMAN"), nullptr);
    // The application name is compared case-blind.
    ASSERT_EQ(Initiate(server, "progman", "PROGMAN"), server);

    // The installer raises, restores and disables its partner; its own window stays active
    // and the service stays out of sight.
    HWND installer = CreateWindow("ddeTestClient", "Install", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50,
                                  nullptr, nullptr, nullptr, nullptr);
    ShowWindow(installer, SW_SHOWNORMAL);
    ASSERT_EQ(GetActiveWindow(), installer);
    // Raising, restoring and enabling calls like these must not take activation from the installer
    // or show the service.
    BringWindowToTop(server);
    ShowWindow(server, SW_RESTORE);
    EnableWindow(server, FALSE);
    EXPECT_EQ(GetActiveWindow(), installer);

    // A negative acknowledgement, because the group does not exist yet. The conversation carries
    // on.
    EXPECT_EQ(Execute(server, "[deletegroup(TERVIX)]"), 0);  // no such group yet
    EXPECT_EQ(Execute(server, "[creategroup(TERVIX)]"), 0x8000);
    EXPECT_EQ(Execute(server, "[additem(/usr/bin/env,\"Env\",,0)]"), 0x8000);
    // An unknown command is refused, but the following showgroup still succeeds.
    EXPECT_EQ(Execute(server, "[bogus(1)]"), 0);
    EXPECT_EQ(Execute(server, "[showgroup(TERVIX,2)]"), 0x8000);
    EXPECT_FALSE(IsWindowVisible(server));
    EnableWindow(server, TRUE);
    DestroyWindow(installer);
    // additem wrote a desktop entry under XDG_DATA_HOME/applications.
    EXPECT_EQ(fs::directory_iterator(root_ / "data/applications")->path().extension(), ".desktop");

    // exitprogman is acknowledged first and then followed by the server's own terminate, both from
    // the server window.
    EXPECT_EQ(Execute(server, "[exitprogman(1)]"), 0x8000);
    ASSERT_EQ(received.size(), 2u);  // the acknowledgement, then the terminate
    EXPECT_EQ(received[1].message, WM_DDE_TERMINATE);
    EXPECT_EQ(received[1].wParam, WPARAM(server));
    EXPECT_FALSE(IsWindow(server));  // the service closed; WinExec starts a new one
}

TEST_F(DdeTest, StrangersAreRefusedAndTerminateIsAnswered) {
    ASSERT_TRUE(StartProgramManagerService());
    const HWND server = Server();
    // Without an initiate, the server still acknowledges the execute, but negatively.
    EXPECT_EQ(Execute(server, "[creategroup(A)]"), 0);  // no conversation yet
    ASSERT_EQ(Initiate(server, "PROGMAN", "PROGMAN"), server);
    received.clear();
    // The client ends the conversation, and the server answers with a terminate of its own.
    PostMessage(server, WM_DDE_TERMINATE, WPARAM(client_), 0);
    PumpPendingMessages();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_DDE_TERMINATE);
    // Once terminated, executes are refused again, yet the service window stays alive.
    EXPECT_EQ(Execute(server, "[creategroup(A)]"), 0);  // the conversation is over
    EXPECT_TRUE(IsWindow(server));
}

}  // namespace
