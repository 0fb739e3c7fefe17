// Every program that writes pictures, interrupted in the middle of its write: no temporary file
// stays behind and the old destination is as it was. The programs stop themselves once their
// n-th temporary file or helper is tracked (TERVIX_TEST_STOP_AT_TRACKED), so the signal always
// lands while the write is under way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files_test_support.h"

namespace {

namespace fs = std::filesystem;
using files_test::Bytes;

const Bytes kOld{'o', 'l', 'd'};

// An 8-bit grey (Type 3) or 24-bit (Type 2, depth in green and red) Targa of a few discs.
Bytes make_targa(int width, int height, bool colour, int frame = 0) {
    Bytes bytes(18, 0);
    bytes[2] = colour ? 2 : 3;
    bytes[12] = uint8_t(width & 0xFF);
    bytes[13] = uint8_t(width >> 8);
    bytes[14] = uint8_t(height & 0xFF);
    bytes[15] = uint8_t(height >> 8);
    bytes[16] = colour ? 24 : 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int dx = x % 64 - 32 + frame, dy = y % 64 - 32;
            const uint8_t depth = dx * dx + dy * dy < 400 ? 200 : 0;
            if (colour)
                bytes.insert(bytes.end(), {0, depth, depth});
            else
                bytes.push_back(depth);
        }
    return bytes;
}

void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Scratch {
    std::string dir = files_test::scratch_path("run");
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    int temporaries() const {
        int found = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".") && name.ends_with(".tmp")) ++found;
        }
        return found;
    }
};

struct Launch {
    std::vector<std::string> args;  // the program first
    std::optional<long> stop_at;
    std::optional<rlim_t> file_size_limit;
    std::string path_variable;  // PATH, when the run needs its own
};

struct Ended {
    int status = 0;
    std::string output;  // standard output and error
};

// Runs the program; when it stops itself, sends `signal_number`. Returns once the program and
// every helper it started (which share its output) are gone.
Ended run(const Launch& launch, int signal_number, bool& stopped) {
    int output[2];
    EXPECT_EQ(::pipe(output), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        if (launch.stop_at)
            ::setenv("TERVIX_TEST_STOP_AT_TRACKED", std::to_string(*launch.stop_at).c_str(), 1);
        if (!launch.path_variable.empty()) ::setenv("PATH", launch.path_variable.c_str(), 1);
        if (launch.file_size_limit) {
            const struct rlimit limit { *launch.file_size_limit, *launch.file_size_limit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        argv.reserve(launch.args.size() + 1);
        for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    Ended ended;
    stopped = false;
    if (launch.stop_at.has_value()) {
        EXPECT_EQ(::waitpid(child, &ended.status, WUNTRACED), child);
        stopped = WIFSTOPPED(ended.status);
        if (stopped) {
            ::kill(child, signal_number);
            ::kill(child, SIGCONT);
        }
    }
    if (!launch.stop_at.has_value() || stopped) {
        EXPECT_EQ(::waitpid(child, &ended.status, 0), child);
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        ended.output.append(buffer, std::size_t(got));
    ::close(output[0]);
    return ended;
}

// A stand-in for the video encoder: it writes its output by name once its input ends.
void write_fake_encoder(const std::string& dir) {
    const std::string path = dir + "/ffmpeg";
    std::ofstream(path) << "#!/bin/sh\n"
                        << "cat > /dev/null\n"
                        << "for last; do :; done\n"
                        << "echo video > \"${last#file:}\"\n";
    ::chmod(path.c_str(), 0755);
}

struct ProgramCase {
    const char* what;
    const char* program;
    std::vector<std::string> args;  // "@name" is a file of the scratch folder
    std::vector<std::string> kept;  // existing destinations that must stay as they were
    long stop_at;
    int signal_number;
    const char* write_failure = "File too large";  // said when the file size limit is reached
};

std::vector<ProgramCase> program_cases() {
    std::vector<ProgramCase> cases;
#ifdef TERVIX_BATCH_PROGRAM
    cases.push_back(
        {"picture", TERVIX_BATCH_PROGRAM, {"@d0.tga", "@out.tga"}, {"out.tga"}, 1, SIGINT});
    cases.push_back({"GIF",
                     TERVIX_BATCH_PROGRAM,
                     {"@d%d.tga", "@out.gif"},
                     {"out.gif"},
                     1,
                     SIGTERM,
                     "Unable to write destination image line"});
    cases.push_back(
        {"numbered frames", TERVIX_BATCH_PROGRAM, {"@d%d.tga", "@o%d.tga"}, {}, 3, SIGHUP});
    cases.push_back({"video", TERVIX_BATCH_PROGRAM, {"@d%d.tga", "@v.mp4"}, {"v.mp4"}, 2, SIGTERM});
#endif
#ifdef TERVIX_DEPTH_PROGRAM
    cases.push_back({"depth map",
                     TERVIX_DEPTH_PROGRAM,
                     {"--text", "HI", "--size", "400x300", "@out.png"},
                     {"out.png"},
                     1,
                     SIGINT});
#endif
#if defined(TERVIX_REVEAL_PROGRAM) && defined(TERVIX_BATCH_PROGRAM)
    cases.push_back({"revealed depth",
                     TERVIX_REVEAL_PROGRAM,
                     {"@stereogram.tga", "@out.png"},
                     {"out.png"},
                     1,
                     SIGHUP});
#endif
#ifdef ZDEPTH_PROGRAM
    cases.push_back({"converter",
                     ZDEPTH_PROGRAM,
                     {"@colour.tga", "@out.tga"},
                     {"out.tga"},
                     1,
                     SIGTERM,
                     "Cannot write output file"});
#endif
    return cases;
}

Launch launch_in(const Scratch& scratch, const ProgramCase& c) {
    for (int frame = 0; frame < 8; ++frame)
        write_bytes(scratch.path("d" + std::to_string(frame) + ".tga"),
                    make_targa(256, 128, false, frame));
    write_bytes(scratch.path("colour.tga"), make_targa(256, 128, true));
    write_fake_encoder(scratch.dir);
#ifdef TERVIX_BATCH_PROGRAM
    // tervix-reveal refuses a picture without a stereogram before it writes anything.
    const std::string make_stereogram = std::string(TERVIX_BATCH_PROGRAM) + " --quiet '" +
                                        scratch.path("d0.tga") + "' '" +
                                        scratch.path("stereogram.tga") + "'";
    EXPECT_EQ(std::system(make_stereogram.c_str()), 0);
#endif
    for (const std::string& name : c.kept) write_bytes(scratch.path(name), kOld);
    Launch launch;
    launch.args.push_back(c.program);
    for (const std::string& arg : c.args)
        launch.args.push_back(arg.starts_with("@") ? scratch.path(arg.substr(1)) : arg);
    launch.path_variable = scratch.dir + ":/usr/bin:/bin";
    return launch;
}

TEST(InterruptedPrograms, LeaveNoTemporaryFileAndTheOldDestination) {
    for (const ProgramCase& c : program_cases()) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        Launch launch = launch_in(scratch, c);
        launch.stop_at = c.stop_at;
        bool stopped = false;
        const Ended ended = run(launch, c.signal_number, stopped);
        ASSERT_TRUE(stopped) << ended.output;
        ASSERT_TRUE(WIFSIGNALED(ended.status)) << ended.output;
        EXPECT_EQ(WTERMSIG(ended.status), c.signal_number);
        EXPECT_EQ(scratch.temporaries(), 0);
        for (const std::string& name : c.kept)
            EXPECT_EQ(files_test::read_file(scratch.path(name)), kOld) << name;
    }
}

// Under a file size limit a write fails and is reported ("File too large") and cleaned up.
TEST(InterruptedPrograms, AFileSizeLimitIsReportedAndCleanedUp) {
    for (const ProgramCase& c : program_cases()) {
        if (c.kept.empty() || std::string(c.what) == "video") continue;
        SCOPED_TRACE(c.what);
        Scratch scratch;
        Launch launch = launch_in(scratch, c);
        launch.file_size_limit = 200;
        bool stopped = false;
        const Ended ended = run(launch, 0, stopped);
        ASSERT_TRUE(WIFEXITED(ended.status)) << "ended by signal " << WTERMSIG(ended.status);
        EXPECT_NE(WEXITSTATUS(ended.status), 0);
        EXPECT_NE(ended.output.find(c.write_failure), std::string::npos) << ended.output;
        EXPECT_EQ(scratch.temporaries(), 0);
        for (const std::string& name : c.kept)
            EXPECT_EQ(files_test::read_file(scratch.path(name)), kOld) << name;
    }
}

}  // namespace
