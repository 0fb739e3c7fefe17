// One running copy: the lock, the come-forward request and its answer.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "saved_environment.h"
#include "shell/shell.h"
#include "user/testing.h"
#include "user/user.h"

namespace {

namespace fs = std::filesystem;

int come_forward_calls = 0;
void CountComeForward() { ++come_forward_calls; }

// Runs `child` in a forked process and returns its exit status. When `serve` says so, the parent
// keeps its message loop turning (timers included) until the child's exit wakes it.
int InChild(int (*child)(const char*), const char* name, bool serve) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(child(name));
    if (serve) {
        const int exited = int(::syscall(SYS_pidfd_open, pid, 0));
        pollfd p{exited, POLLIN, 0};
        while (exited >= 0 && ::poll(&p, 1, 10) == 0) {
            win::MSG msg;
            while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE))
                win::DispatchMessage(&msg);
        }
        if (exited >= 0) ::close(exited);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ClaimInChild(const char* name) { return win::ClaimSingleInstance(name) ? 1 : 0; }
int AskInChild(const char* name) { return win::AskFirstInstanceToComeForward(name) ? 1 : 0; }
// A second copy that waits only briefly: what it waits for never comes.
int AskBrieflyInChild(const char* name) {
    return win::AskFirstInstanceToComeForward(name, 100) ? 1 : 0;
}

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
    EXPECT_EQ(InChild(AskBrieflyInChild, name_.c_str(), false), 0);  // busy: no message loop
    EXPECT_EQ(come_forward_calls, 0);
}

}  // namespace
