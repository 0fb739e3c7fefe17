// tervix-batch under a limit on the processes of its user: threads that cannot start leave the
// work to fewer threads, with the same bytes and no file left behind. The limit does not bind
// root, so the program runs as "nobody"; the test is skipped where that cannot be done.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/picture.h"
#include "image_test_support.h"

namespace batch {
namespace {

namespace fs = std::filesystem;
using engine_test::read_file;

// A 16-bit grey PNG of raised blocks, large enough that every stage wants several threads.
void write_depth_png(const std::string& path, uint32_t width, uint32_t height, int frame) {
    engine::PngFormat format;
    format.width = width;
    format.height = height;
    format.bit_depth = 16;
    std::vector<uint16_t> samples(std::size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            samples[std::size_t(y) * width + x] =
                uint16_t(((x / 90 + y / 70 + uint32_t(frame)) % 4) * 20000);
    std::string problem;
    ASSERT_TRUE(engine::write_png_picture(path, format, samples, problem)) << problem;
    ::chmod(path.c_str(), 0644);
}

// Runs tervix-batch as nobody with at most `processes` processes and threads for that user.
int run_limited(int processes, const std::string& arguments) {
    // The leak checker of a sanitized build needs a thread of its own at exit, which the limit
    // does not allow.
    const std::string command = "su nobody -s /bin/bash -c 'ulimit -u " +
                                std::to_string(processes) +
                                " && ASAN_OPTIONS=detect_leaks=0 exec " + TERVIX_BATCH_PROGRAM +
                                " --quiet " + arguments + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BatchProgram, AProcessLimitLeavesTheWorkToFewerThreadsWithTheSameBytes) {
    if (::geteuid() != 0 || ::getpwnam("nobody") == nullptr ||
        std::system("command -v su >/dev/null && test -x /bin/bash") != 0)
        GTEST_SKIP() << "needs root, the user nobody, su and bash";
    const std::string dir = ::testing::TempDir() + "thread_limit_" + std::to_string(::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0777);
    write_depth_png(dir + "/big.png", 3000, 2400, 0);
    for (int k = 0; k < 4; ++k)
        write_depth_png(dir + "/f" + std::to_string(k) + ".png", 900, 600, k);
    // Unlimited, as root.
    const std::string program = std::string(TERVIX_BATCH_PROGRAM) + " --quiet ";
    ASSERT_EQ(std::system((program + dir + "/big.png " + dir + "/ref.png").c_str()), 0);
    ASSERT_EQ(std::system((program + dir + "/f%d.png " + dir + "/r%d.png").c_str()), 0);

    for (const int processes : {1, 2, 4}) {
        SCOPED_TRACE("ulimit -u " + std::to_string(processes));
        ASSERT_EQ(run_limited(processes, dir + "/big.png " + dir + "/out.png"), 0);
        EXPECT_EQ(read_file(dir + "/out.png"), read_file(dir + "/ref.png"));
        ASSERT_EQ(run_limited(processes, dir + "/f%d.png " + dir + "/o%d.png"), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(read_file(dir + "/o" + std::to_string(k) + ".png"),
                      read_file(dir + "/r" + std::to_string(k) + ".png"))
                << k;
        // Only the files named: no temporary file is left.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++files;
        EXPECT_EQ(files, 1u + 4u + 1u + 4u + 1u + 4u);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace batch
