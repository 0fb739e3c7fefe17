// tervix-batch run as a user runs it, under a file size limit that stops the destination
// part-way: the failed write is reported with its reason and the exit status says so; the
// program is not ended by the limit's signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace batch {
namespace {

TEST(BatchProgram, FileSizeLimitIsAFailedWriteNeverSuccess) {
    const std::string base = ::testing::TempDir() + "batch_limit_" + std::to_string(getpid());
    const std::string source = base + "_src.tga", destination = base + "_out.tga";
    const std::string messages = base + "_err.txt";
    constexpr int kWidth = 400, kHeight = 100;
    constexpr rlim_t kLimit = 8192;  // about twenty lines of the destination
    std::vector<char> image = {
        0,       0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(kWidth & 0xFF), char(kWidth >> 8),
        kHeight, 0, 8, 0};
    image.resize(image.size() + size_t(kWidth) * kHeight, 40);
    std::ofstream(source, std::ios::binary).write(image.data(), std::streamsize(image.size()));

    const pid_t child = fork();
    if (child == 0) {
        const int err = open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const rlimit limit{kLimit, kLimit};
        if (err < 0 || dup2(err, STDERR_FILENO) < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(127);
        execl(TERVIX_BATCH_PROGRAM, "tervix-batch", source.c_str(), destination.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(messages);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("Destination File Error: Unable to write destination image line\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error Message: Error in writing Destination Line\n"), std::string::npos);
    EXPECT_NE(text.find("tervix-batch: " + destination + ": File too large\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(destination));  // a half-made picture is dropped
    for (const std::string& path : {source, destination, messages}) std::filesystem::remove(path);
}

}  // namespace
}  // namespace batch
