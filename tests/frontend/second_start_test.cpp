// A second start of tervix while one runs: its file goes to the running window, which comes
// forward. The second start runs in a child process; the first keeps its message loop turning.
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cstdio>

#include "frontend/program_start.h"
#include "main_window_fixture.h"
#include "platform/shell/shell.h"
#include "saved_environment.h"

namespace frontend::testing {

using namespace win;

namespace {

namespace fs = std::filesystem;

class SecondStartTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        dir = fs::temp_directory_path() / ("tervix_second_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        ::setenv("DISPLAY", (":second" + std::to_string(::getpid())).c_str(), 1);
        ASSERT_TRUE(first_copy(""));
    }
    void TearDown() override {
        ReleaseSingleInstance();
        MainWindowTest::TearDown();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Starts a second copy with `file` from the folder `from`; its exit status is 1 when it
    // was the first copy, else 0.
    int second_start(const fs::path& from, const std::string& file) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::error_code ignored;
            fs::current_path(from, ignored);
            ::_exit(first_copy(file) ? 1 : 0);
        }
        const int exited = int(::syscall(SYS_pidfd_open, pid, 0));
        pollfd p{exited, POLLIN, 0};
        while (exited >= 0 && ::poll(&p, 1, 10) == 0) {
            MSG msg;  // timers included: the requests are looked for on one
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        }
        if (exited >= 0) ::close(exited);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    SavedEnvironment environment{"XDG_RUNTIME_DIR", "DISPLAY"};
};

void touch(const fs::path& path) { std::fclose(std::fopen(path.c_str(), "w")); }

}  // namespace

TEST_F(SecondStartTest, AColorFileBecomesTheColorFileOfCustomColor) {
    touch(dir / "sunset.klr");
    EXPECT_EQ(second_start(dir, "sunset.klr"), 0);  // a relative name, from the second's folder
    EXPECT_EQ(front().settings.output_style, engine::kCustomColor);
    EXPECT_EQ(front().files[kColorFile].path, (dir / "sunset.klr").string());
    EXPECT_EQ(front().files[kColorFile].title, "sunset.klr");
    EXPECT_EQ(SendMessage(control(kCustomColorButton), BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
}

TEST_F(SecondStartTest, APictureBecomesTheSourceAndNoFileOnlyComesForward) {
    touch(dir / "depth.tga");
    EXPECT_EQ(second_start("/", (dir / "depth.tga").string()), 0);
    EXPECT_EQ(front().files[kSourceFile].path, (dir / "depth.tga").string());
    EXPECT_EQ(front().files[kSourceFile].is_targa, 1);
    EXPECT_EQ(front().settings.output_style, engine::kBlackWhite);

    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(main));
    EXPECT_EQ(second_start(dir, ""), 0);
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(front().files[kSourceFile].title, "depth.tga");
}

}  // namespace frontend::testing
