// The real tervix under Xvfb with a window manager: while a long job runs, the main window
// answers the window manager's ping, and Escape stops the job with the old destination kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "depth_fixture.h"

namespace frontend::testing {

namespace {

namespace fs = std::filesystem;

bool on_path(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BusyWindow, AnswersPingsDuringAJobAndEscapeStopsIt) {
    for (const char* tool : {"xvfb-run", "xdotool", "xwininfo", "xprop", "openbox", "taskset"})
        if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path work = fs::temp_directory_path() / ("tervix_busy_" + std::to_string(getpid()));
    std::error_code ignored;
    fs::remove_all(work, ignored);
    fs::create_directories(work);
    // Tall enough that the job runs for seconds on one processor.
    write_depth_targa(work / "depth.tga", 4000, 8000);

    // Display numbers are looked for from one of this process's own, so that X servers started
    // by tests running at the same time do not race for the same number.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n " +
                                std::to_string(200 + getpid() % 500) +
                                " -s '-screen 0 1024x768x24 -nocursor' bash " FRONTEND_TEST_DIR
                                "/desktop/busy_job.sh " TERVIX_PROGRAM " " WM_PING_PROGRAM " " +
                                work.string() + " >" + (work / "xvfb.log").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_text(work / "xvfb.log");

    EXPECT_EQ(read_text(work / "steps"), "");
    EXPECT_EQ(read_text(work / "status"), "exit 0\n") << read_text(work / "tervix.log");
    const std::string ping = read_text(work / "ping");
    ASSERT_FALSE(ping.empty());
    RecordProperty("ping_ms", ping);
    EXPECT_LT(std::atoi(ping.c_str()), 500) << "the ping took " << ping;
    if (!HasFailure()) fs::remove_all(work, ignored);
}

}  // namespace

}  // namespace frontend::testing
