// Destinations every program refuses before any work: a terminal, a directory, and the name of a
// picture kind it does not write. First the rule on its own, then the programs, run as a user
// runs them, with a real terminal as their standard output.
#include "cli/destination_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/caught_output.h"

namespace cli {
namespace {

// Because these are passed as the written kinds, .jpg, .bmp, .tif, .webp and .ppm are refused as
// known kinds that are not written, while unknown names such as .txt pass.
constexpr std::array<std::string_view, 3> kWritten = {".png", ".tga", ".gif"};

TEST(DestinationRefusal, NamesTheKindThatIsNotWrittenAndLetsOtherNamesBe) {
    // The bare folder path has no trailing slash and no extension, so its "is a directory" refusal
    // can only come from the directory existing.
    const std::string folder = temp_path("cli", "folder");
    std::filesystem::create_directories(folder);
    const struct {
        std::string path;
        bool terminal;
        const char* refusal;  // the start of the message after the path; "" for none
    } cases[] = {
        {"out.png", false, ""},
        {"OUT.TGA", false, ""},
        {"frames/f%04d.gif", false, ""},
        {"out.txt", false, ""},  // no picture kind's name: the program decides
        {"out", false, ""},
        {"a.jpg/out", false, ""},  // the folder's dot is no extension
        {"out.tgax", false, ""},
        {"out.jpg", false, "JPEG files are not written: give a name ending in .png, .tga or .gif"},
        {"out.JPEG", false, "JPEG files are not written"},
        {"out.webp", false, "WebP files are not written"},
        {"out.tif", false, "TIFF files are not written"},
        {"dir/out.bmp", false, "BMP files are not written"},
        {"f%02d.ppm", false, "Netpbm files are not written"},
        {folder, false, "is a directory"},
        {folder + "/", false, "is a directory"},
        {"-", false, ""},
        {"-", true, "standard output is a terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.terminal ? " on a terminal" : ""));
        const auto refusal = destination_refusal(c.path, {kWritten}, c.terminal);
        // An empty expected refusal means the name must pass. gtest evaluates the streamed
        // *refusal only on failure, and only then is there a value to show.
        if (*c.refusal == '\0') {
            EXPECT_FALSE(refusal.has_value()) << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal.has_value());
        EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
        // The refusal for "-" has no path prefix. Every other refusal must begin with the path and
        // ": ".
        if (c.path != "-") {
            EXPECT_EQ(refusal->rfind(c.path + ": ", 0), 0u) << *refusal;
        }
    }
}

#if defined(TERVIX_BATCH_PROGRAM) && defined(TERVIX_DEPTH_PROGRAM) && defined(TERVIX_REVEAL_PROGRAM)

// status stays -1 when the child was ended by a signal instead of exiting.
struct Ran {
    int status = -1;
    std::string err, terminal;  // standard error; what reached the terminal
};

// Runs the program with a pseudo-terminal as its standard output and a pipe as its error.
Ran run_on_terminal(const std::vector<std::string>& args) {
    // The child opens the slave side as its standard output, so the program sees a real terminal
    // there. O_NOCTTY keeps the terminal from becoming a controlling one.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        // args[0] is both the path execv runs and the argv[0] the program sees.
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    Ran ran;
    char buffer[4096];
    // This reads until end of file, which comes only once the child exits, because the parent
    // closed its own copy of the write end above.
    for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;)
        ran.err.append(buffer, std::size_t(got));
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
        ran.terminal.append(buffer, std::size_t(got));
    ::close(master);
    return ran;
}

// The depth program first makes a real source picture. Each refusal must then give exit status 2
// and its message, write nothing to the terminal, create no JPEG and leave the folder empty, which
// shows the destination is checked before any work.
TEST(DestinationRefusal, EveryProgramRefusesATerminalADirectoryAndAnotherKindsName) {
    const std::string source = temp_path("cli", "depth.png");
    ASSERT_EQ(
        std::system(
            (std::string(TERVIX_DEPTH_PROGRAM) + " --text A --size 120x60 " + source).c_str()),
        0);
    const std::string folder = temp_path("cli", "out_folder");
    std::filesystem::create_directories(folder);
    const std::string jpeg = temp_path("cli", "out.jpg");
    const struct {
        const char* name;
        std::vector<std::string> args;  // the destination last
        const char* refusal;
    } cases[] = {
        {"batch to a terminal",
         {TERVIX_BATCH_PROGRAM, source, "-"},
         "standard output is a terminal"},
        {"batch into a directory", {TERVIX_BATCH_PROGRAM, source, folder}, "is a directory"},
        {"batch as JPEG", {TERVIX_BATCH_PROGRAM, source, jpeg}, "JPEG files are not written"},
        {"depth to a terminal", {TERVIX_DEPTH_PROGRAM, "--text", "A", "-"}, "is a terminal"},
        {"depth into a directory", {TERVIX_DEPTH_PROGRAM, "--text", "A", folder}, "is a directory"},
        {"depth as JPEG", {TERVIX_DEPTH_PROGRAM, "--text", "A", jpeg}, "JPEG files are not"},
        {"reveal to a terminal", {TERVIX_REVEAL_PROGRAM, source, "-"}, "is a terminal"},
        {"reveal into a directory", {TERVIX_REVEAL_PROGRAM, source, folder}, "is a directory"},
        {"reveal as JPEG", {TERVIX_REVEAL_PROGRAM, source, jpeg}, "JPEG files are not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ran ran = run_on_terminal(c.args);
        EXPECT_EQ(ran.status, 2) << ran.err;
        EXPECT_NE(ran.err.find(c.refusal), std::string::npos) << ran.err;
        EXPECT_EQ(ran.terminal, "");
        EXPECT_FALSE(std::filesystem::exists(jpeg));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

#endif

}  // namespace
}  // namespace cli
