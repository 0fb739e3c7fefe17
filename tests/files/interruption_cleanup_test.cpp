// Interrupted writers leave no temporary files: each case runs in a child process that is
// killed in the middle of a write, the way a user's Ctrl-C or a logout ends a program.
#include "files/interruption_cleanup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "files/atomic_destination.h"
#include "files_test_support.h"

namespace files {
namespace {

using files_test::Bytes;

const Bytes kOld{'o', 'l', 'd'};
const Bytes kPart(5000, 'n');

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe() {
        for (int end : ends)
            if (end >= 0) ::close(end);
    }
    void close_end(int which) {
        ::close(ends[which]);
        ends[which] = -1;
    }
};

// Waits for a byte from the child (it is in the middle of its write), or for its end.
bool child_is_ready(Pipe& ready) {
    ready.close_end(1);
    char byte = 0;
    return ::read(ready.ends[0], &byte, 1) == 1;
}

// In the child: tracks a temporary file over `path` with part of a result written.
void start_write(AtomicDestination& destination, const std::string& path) {
    if (!destination.open(path) || !destination.file().write_all(kPart)) ::_exit(10);
}

TEST(InterruptionCleanup, EachSignalRemovesTheTemporaryFileAndEndsByThatSignal) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        const std::string path = files_test::write_file("picture.bmp", kOld);
        Pipe ready;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            clean_up_on_signals();
            AtomicDestination destination;
            start_write(destination, path);
            (void)::write(ready.ends[1], "r", 1);
            for (;;) ::pause();
        }
        ASSERT_TRUE(child_is_ready(ready));
        EXPECT_EQ(files_test::leftovers(path), 1);  // the write is under way
        ::kill(child, signal_number);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(files_test::leftovers(path), 0);
        EXPECT_EQ(files_test::read_file(path), kOld);
    }
}

// A program started with a signal ignored (nohup) keeps it ignored and finishes its work.
TEST(InterruptionCleanup, ASignalIgnoredAtStartStaysIgnored) {
    const std::string path = files_test::write_file("kept.bmp", kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        clean_up_on_signals();
        AtomicDestination destination;
        start_write(destination, path);
        ::raise(SIGHUP);
        ::_exit(destination.commit() ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(files_test::read_file(path), kPart);
    EXPECT_EQ(files_test::leftovers(path), 0);
}

// Past the file size limit the write fails with "File too large" instead of ending the program.
TEST(InterruptionCleanup, AWritePastTheFileSizeLimitFailsAndIsCleanedUp) {
    const std::string path = files_test::write_file("limited.bmp", kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        clean_up_on_signals();
        const struct rlimit limit { 1000, 1000 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AtomicDestination destination;
        if (!destination.open(path)) ::_exit(10);
        const bool written = destination.file().write_all(kPart);
        const int error = destination.error();
        destination.discard();
        ::_exit(!written && error == EFBIG ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(files_test::read_file(path), kOld);
    EXPECT_EQ(files_test::leftovers(path), 0);
}

// A helper program that writes the temporary file by its name is ended before the file is
// removed: left running, it would make the file again once its input ends.
TEST(InterruptionCleanup, AHelperIsEndedBeforeItCanWriteTheFileAgain) {
    const std::string path = files_test::write_file("video.mp4", kOld);
    Pipe ready, helper_alive;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        clean_up_on_signals();
        AtomicDestination destination;
        start_write(destination, path);
        Pipe input;
        const pid_t helper = ::fork();
        if (helper == 0) {
            // Writes the file by its name once its input ends, like a video encoder.
            input.close_end(1);
            char byte = 0;
            while (::read(input.ends[0], &byte, 1) > 0) {}
            const int out = ::open(destination.written_name().c_str(), O_WRONLY | O_CREAT, 0666);
            (void)::write(out, "video", 5);
            ::_exit(0);
        }
        track_helper(helper);
        helper_alive.close_end(1);  // the helper alone holds it: its end shows the helper's
        (void)::write(ready.ends[1], "r", 1);
        for (;;) ::pause();
    }
    helper_alive.close_end(1);
    ASSERT_TRUE(child_is_ready(ready));
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    char byte = 0;
    while (::read(helper_alive.ends[0], &byte, 1) > 0) {}  // returns once the helper is gone
    EXPECT_EQ(files_test::leftovers(path), 0);
    EXPECT_EQ(files_test::read_file(path), kOld);
}

}  // namespace
}  // namespace files
