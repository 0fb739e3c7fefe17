// Program start: the command line's split, no shell, detached start, errors reported; help
// pages opened the same way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "kernel/kernel.h"
#include "kernel/program_start.h"
#include "record_pipe.h"
#include "saved_environment.h"
#include "shell/help_pages.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;

// A script that records its arguments, one per line between brackets, into the pipe `record`,
// with shell built-ins only (the tests change PATH).
std::string Recorder(const std::string& record) {
    // Writes the argument count on the first line, then each argument in brackets. For example,
    // the single argument "a  b" records "1\n[a  b]\n" and no arguments record "0\n". Blanks and
    // quotes inside an argument survive, because "$a" is quoted.
    return "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;"
           " } > '" +
           record + "'\n";
}

class WinExecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the Xs of `pattern` in place. The extra "dir with blank" level puts a
        // blank into every script path, so the tests also check that a quoted program path keeps
        // its blank.
        char pattern[] = "/tmp/tervix-exec-XXXXXX";
        dir_ = std::string(::mkdtemp(pattern)) + "/dir with blank";
        fs::create_directory(dir_);
        // The pipe lies inside the scratch folder, so TearDown's remove_all takes it with
        // everything else.
        record_ = std::make_unique<RecordPipe>(dir_ + "/args");
    }
    // dir_ is a subfolder, so its parent, the folder mkdtemp made, is the one removed.
    void TearDown() override { fs::remove_all(fs::path(dir_).parent_path()); }

    // `perms` replaces the file's permissions outright. Owner read and write alone leave a file
    // that exists but cannot be executed.
    std::string MakeScript(const std::string& name, const std::string& text, fs::perms perms) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        fs::permissions(path, perms);
        return path;
    }
    std::string MakeRecorder(const std::string& name) {
        return MakeScript(name, Recorder(record_->path()), fs::perms::owner_all);
    }
    // The started program runs detached: its record is complete when it closes the pipe.
    std::string RecordedArguments() { return record_->read_record(); }
    std::string dir_;
    std::unique_ptr<RecordPipe> record_;
    // Restores PATH after every test, because several tests narrow PATH to dir_ so that only their
    // own xdg-open can be found.
    SavedEnvironment environment_{"PATH"};
};

TEST(CommandLineTest, FirstWordIsTheProgramAndTheRestOneArgument) {
    struct Case {
        const char* line;
        const char* program;
        const char* argument;
    };
    // The split stops at the first blank after the program. Leading blanks are skipped, but the
    // argument keeps its inner and trailing blanks: "prog   spaced  arg " gives "spaced  arg ". An
    // unclosed quote takes the rest of the line as the program.
    constexpr Case cases[] = {
        {"eog /tmp/a b.bmp", "eog", "/tmp/a b.bmp"},
        {"\"/opt/my viewer/view\" /tmp/x.tga", "/opt/my viewer/view", "/tmp/x.tga"},
        {"  prog", "prog", ""},
        {"prog   spaced  arg ", "prog", "spaced  arg "},
        {"\"unclosed quote", "unclosed quote", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        win::detail::CommandLine split = win::detail::SplitCommandLine(c.line);
        EXPECT_EQ(split.program, c.program) << c.line;
        EXPECT_EQ(split.argument, c.argument) << c.line;
    }
}

TEST_F(WinExecTest, RestOfTheLineIsOneArgumentWithoutShellExpansion) {
    const std::string script = MakeRecorder("rec.sh");
    // Holds variable, command, quote and glob syntax. Any shell processing would change what the
    // recorder writes.
    const std::string argument = "$HOME; `touch pwned` a  b 'q' \"x\" *";
    // As with WinExec, a result above 31 means started and 31 or below is an error code.
    EXPECT_GT(win::WinExec(("\"" + script + "\" " + argument).c_str(), 1), 31u);
    EXPECT_EQ(RecordedArguments(), "1\n[" + argument + "]\n");
    EXPECT_FALSE(fs::exists(dir_ + "/pwned"));
}

TEST_F(WinExecTest, ProgramAloneGetsNoArgument) {
    const std::string script = MakeRecorder("rec.sh");
    EXPECT_GT(win::WinExec(("\"" + script + "\"").c_str(), 1), 31u);
    // A count of 0 shows that no empty argument is passed when nothing follows the program.
    EXPECT_EQ(RecordedArguments(), "0\n");
}

TEST_F(WinExecTest, ProgramsThatCannotRunAreReportedNotStarted) {
    // The codes follow the system error numbers: 2 is file not found (also for a name not on PATH
    // and for an empty line), 5 is access denied, and 11 is bad format.
    EXPECT_EQ(win::WinExec("/nonexistent/viewer /tmp/a.bmp", 1), 2u);
    EXPECT_EQ(win::WinExec("tervix-no-such-program-here a", 1), 2u);
    EXPECT_EQ(win::WinExec("", 1), 2u);
    const std::string plain =
        MakeScript("plain.txt", "text", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(win::WinExec(("\"" + plain + "\"").c_str(), 1), 5u);
    const std::string junk = MakeScript("junk",
                                        std::string("\x7f"
                                                    "ELF\x01junk",
                                                    9),
                                        fs::perms::owner_all);
    EXPECT_EQ(win::WinExec(("\"" + junk + "\"").c_str(), 1), 11u);
}

TEST_F(WinExecTest, PaintbrushStandsForTheDesktopViewer) {
    MakeRecorder("xdg-open");
    ::setenv("PATH", dir_.c_str(), 1);
    // Both the folder and the letter case of the program name are ignored. The argument, blank
    // included, goes to xdg-open as one argument.
    EXPECT_GT(win::WinExec("/opt/tervix/PBrush.EXE /tmp/my picture.bmp", 1), 31u);
    EXPECT_EQ(RecordedArguments(), "1\n[/tmp/my picture.bmp]\n");
}

TEST_F(WinExecTest, PaintbrushWithoutTheDesktopViewerFails) {
    ::setenv("PATH", dir_.c_str(), 1);
    EXPECT_EQ(win::WinExec("pbrush.exe /tmp/a.bmp", 1), 2u);
}

TEST_F(WinExecTest, HelpOpensItsPagesWithTheDesktopOpener) {
    const std::string program_dir = fs::path(dir_).parent_path().string();
    fs::create_directory(program_dir + "/help");
    std::ofstream(program_dir + "/help/search.html") << "search";
    ::setenv("PATH", dir_.c_str(), 1);
    // The search page exists, but no opener is on PATH yet.
    EXPECT_FALSE(win::detail::OpenHelpPage(program_dir, win::HELP_PARTIALKEY));  // no opener
    MakeRecorder("xdg-open");
    // The opener now exists, but HELP_CONTENTS needs an index page under help/ that was never
    // written.
    EXPECT_FALSE(win::detail::OpenHelpPage(program_dir, win::HELP_CONTENTS));  // no index page
    EXPECT_TRUE(win::detail::OpenHelpPage(program_dir, win::HELP_QUIT));
    // HELP_PARTIALKEY opens help/search.html under the program folder, passed to xdg-open as its
    // only argument.
    ASSERT_TRUE(win::detail::OpenHelpPage(program_dir, win::HELP_PARTIALKEY));
    EXPECT_EQ(RecordedArguments(), "1\n[" + program_dir + "/help/search.html]\n");
}

}  // namespace
