// One running copy: the lock, the come-forward request and its answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "shell/shell.h"
#include "user/testing.h"
#include "user/user.h"
#include "saved_environment.h"

namespace {

namespace fs = std::filesystem;

int come_forward_calls = 0;
void CountComeForward() { ++come_forward_calls; }

// Runs `child` in a forked process and returns its exit status; the parent keeps its message
// loop turning (timers included) while it waits, when `serve` says so.
int InChild(int (*child)(const char*), const char* name, bool serve) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(child(name));
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        win::MSG msg;
        while (serve && win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE))
            win::DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ClaimInChild(const char* name) { return win::ClaimSingleInstance(name) ? 1 : 0; }
int AskInChild(const char* name) { return win::AskFirstInstanceToComeForward(name) ? 1 : 0; }

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::testing::StartHeadless();
        char pattern[] = "/tmp/tervix-instance-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ::setenv("DISPLAY", ":7", 1);
        name_ = "tervix-test-" + std::to_string(::getpid());
    }
    void TearDown() override {
        win::ReleaseSingleInstance();
        fs::remove_all(dir_);
    }
    std::string dir_, name_;
    SavedEnvironment environment_{"XDG_RUNTIME_DIR", "DISPLAY"};
};

TEST_F(InstanceTest, SecondCopyIsRefusedAndBringsTheFirstForward) {
    ASSERT_TRUE(win::ClaimSingleInstance(name_.c_str()));
    win::SetComeForwardHandler(CountComeForward);
    EXPECT_EQ(InChild(ClaimInChild, name_.c_str(), false), 0);
    come_forward_calls = 0;
    EXPECT_EQ(InChild(AskInChild, name_.c_str(), true), 1);
    EXPECT_EQ(come_forward_calls, 1);

    // Another display is another desktop: its copy may run.
    ::setenv("DISPLAY", ":8", 1);
    EXPECT_EQ(InChild(ClaimInChild, name_.c_str(), false), 1);
    ::setenv("DISPLAY", ":7", 1);

    win::ReleaseSingleInstance();
    EXPECT_EQ(InChild(ClaimInChild, name_.c_str(), false), 1);
}

TEST_F(InstanceTest, AFirstCopyThatDoesNotAnswerIsReported) {
    EXPECT_FALSE(win::AskFirstInstanceToComeForward(name_.c_str()));  // nobody there
    ASSERT_TRUE(win::ClaimSingleInstance(name_.c_str()));
    win::SetComeForwardHandler(CountComeForward);
    come_forward_calls = 0;
    EXPECT_EQ(InChild(AskInChild, name_.c_str(), false), 0);  // busy: no message loop
    EXPECT_EQ(come_forward_calls, 0);
}

}  // namespace
