// The copy engine on scratch folders: path rules, disk order, wildcards, the alternate name,
// missing files answered by a scripted prompt, a full disk, directory creation, stopping.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <vector>

#include "installer/copy_engine.h"
#include "installer/copy_paths.h"
#include "installer_fixture.h"

namespace installer::testing {
namespace {

// Expectations of join_path: a trailing slash or the root is not doubled, a disk prefix and a
// leading ./ are dropped from the name, and . or an empty name gives the directory itself; an
// empty directory gives the name alone.
TEST(CopyPaths, JoinPartsAndExpansion) {
    struct Case {
        const char* directory;
        const char* name;
        const char* joined;
    };
    for (const Case& c : {Case{"/a", "b", "/a/b"}, Case{"/a/", "b", "/a/b"}, Case{"/", "b", "/b"},
                          Case{"/a", "1:./b", "/a/b"}, Case{"/a", ".", "/a"}, Case{"/a", "", "/a"},
                          Case{"", "b", "b"}})
        EXPECT_EQ(join_path(c.directory, c.name), c.joined) << c.directory << " + " << c.name;
    EXPECT_EQ(final_component("/a/b.txt"), "b.txt");
    EXPECT_EQ(final_component("1:b.txt"), "b.txt");
    EXPECT_EQ(directory_part("/a/b.txt"), "/a");
    EXPECT_EQ(directory_part("/b.txt"), "/");
    EXPECT_EQ(directory_part("b.txt"), "");

    // Disk 1 is the source folder itself, disk 2 a folder relative to it, disk 3 an absolute path;
    // 0: is the first of install_directories, and the second is the source.
    ScriptFixture script("[disks]\r\n1=.,\"Disk 1\"\r\n2=./DISK2,\"Disk 2\"\r\n3=/abs/three\r\n");
    install_directories() = {"/opt/tervix", "/media/dist/disk2"};
    EXPECT_EQ(expand_path("1:tervix"), "/media/dist/disk2/tervix");
    EXPECT_EQ(expand_path("2:tervix"), "/media/dist/disk2/tervix");  // not appended twice
    EXPECT_EQ(expand_path("3:x"), "/abs/three/x");
    EXPECT_EQ(expand_path("0:bin"), "/opt/tervix/bin");
    EXPECT_EQ(expand_path("0:"), "/opt/tervix");
    EXPECT_EQ(expand_path("9:x"), "9:x");  // no such disk
    install_directories().source = "/media/dist/disk1";
    // With the source at disk1 the relative DISK2 is appended: /media/dist/disk1 + DISK2 + x.
    EXPECT_EQ(expand_path("2:x"), "/media/dist/disk1/DISK2/x");
}

// Records every event; answers come from `answer` (default: 1, and the installer's filter rule).
struct Recorder {
    std::vector<std::string> log;
    std::function<int(int event, int arg, char* text)> answer;

    // Logs only progress, error, end and missing-file events, as event:arg:text, and does so
    // before calling answer, so an entry shows the text the engine passed in even when answer then
    // rewrites it.
    static int Handle(int event, int arg, char* text, void* context) {
        auto* self = static_cast<Recorder*>(context);
        if (event == kEventProgress || event == kEventError || event == kEventEnd ||
            event == kEventMissingFile)
            self->log.push_back(std::to_string(event) + ":" + std::to_string(arg) + ":" + text);
        if (self->answer) return self->answer(event, arg, text);
        return 1;
    }
    CopyEvents events() { return CopyEvents{Handle, this}; }
    // Must point at an int before Start is handed to run_copy_jobs; Start writes the total through
    // it without checking.
    int* total = nullptr;
    static void Start(int t, void* context) { *static_cast<Recorder*>(context)->total = t; }
};

class CopyEngineTest : public ::testing::Test {
protected:
    ScratchDir dir{"copy"};
    fs::path disk1 = dir.path / "disk1", disk2 = dir.path / "disk2", dest = dir.path / "dest";

    // Taken when the fixture is built, before SetUp moves into disk1, so TearDown can go back and
    // later tests do not start inside a folder that ScratchDir removes.
    fs::path before = fs::current_path();

    // The installer works in the first disk's directory: bare names are found there.
    void SetUp() override {
        install_directories() = {dest.string(), disk1.string()};
        fs::create_directories(disk1);
        fs::create_directories(disk2);
        fs::current_path(disk1);
    }
    void TearDown() override { fs::current_path(before); }
};

TEST_F(CopyEngineTest, DisksInOrderWildcardsAlternateAndTimes) {
    ScriptFixture script(
        "[disks]\r\n1=.,\"Disk 1\"\r\n2=../disk2,\"Disk 2\"\r\n"
        "[files]\r\n2:two.txt,\"Second\"\r\n1:one.txt\r\nplain.txt\r\n1:*.dat\r\n"
        "1:config.sys\r\n0:one.txt\r\n");
    WriteFile(disk2 / "two.txt", "2");
    // The executable bit is checked on the copy below, so permissions must travel with the file.
    fs::permissions(disk2 / "two.txt", fs::perms::owner_exec, fs::perm_options::add);
    WriteFile(disk1 / "one.txt", "1");
    WriteFile(disk1 / "plain.txt", "p");
    WriteFile(disk1 / "a.dat", "a");
    WriteFile(disk1 / "B.DAT", "b");
    WriteFile(disk1 / ".hidden.dat", "h");
    // config.sy$ is installed under the name config.sys in place of the real config.sys, and is
    // never copied under its own name.
    WriteFile(disk1 / "config.sy$", "alternate");
    WriteFile(disk1 / "config.sys", "not this one");
    WriteFile(dest / "one.txt", "installed");
    // Dated fifty hours back so the time check below can tell a kept timestamp from the copy's own
    // write time.
    fs::last_write_time(dest / "one.txt",
                        fs::file_time_type::clock::now() - std::chrono::hours(50));
    const fs::path sub = dest / "sub";

    Recorder recorder;
    // The 0:sub destination does not exist yet; the checks below find it created.
    EXPECT_EQ(run_copy_engine("#files", "0:sub", recorder.events()), 0);
    // Each item gives a progress entry at 0 and at 100 with its raw line; disk 1's items come
    // first, plain.txt without a prefix among them, then disk 2's, then 0:, whatever their order
    // in the list.
    const std::vector<std::string> expected = {"2:0:1:one.txt",
                                               "2:100:1:one.txt",
                                               "2:0:plain.txt",
                                               "2:100:plain.txt",
                                               "2:0:1:*.dat",
                                               "2:100:1:*.dat",
                                               "2:0:1:config.sys",
                                               "2:100:1:config.sys",
                                               "2:0:2:two.txt,\"Second\"",
                                               "2:100:2:two.txt,\"Second\"",
                                               "2:0:0:one.txt",
                                               "2:100:0:one.txt",
                                               "6:0:"};
    EXPECT_EQ(recorder.log, expected);
    // "0:" came last and replaced disk 1's copy, with its date and time.
    EXPECT_EQ(ReadFile(sub / "one.txt"), "installed");
    EXPECT_EQ(fs::last_write_time(sub / "one.txt"), fs::last_write_time(dest / "one.txt"));
    EXPECT_EQ(ReadFile(sub / "plain.txt") + ReadFile(sub / "two.txt"), "p2");
    EXPECT_EQ(fs::status(sub / "two.txt").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    EXPECT_EQ(ReadFile(sub / "a.dat") + ReadFile(sub / "B.DAT"), "ab");
    EXPECT_FALSE(fs::exists(sub / ".hidden.dat"));
    EXPECT_EQ(ReadFile(sub / "config.sys"), "alternate");
    EXPECT_FALSE(fs::exists(sub / "config.sy$"));

    // A file copied onto itself is left as it is.
    EXPECT_EQ(run_copy_engine("0:one.txt", "0:", recorder.events()), 0);
    EXPECT_EQ(ReadFile(dest / "one.txt"), "installed");
}

TEST_F(CopyEngineTest, MissingFilesGoToThePromptThenTheErrorEvent) {
    ScriptFixture script("[disks]\r\n1=.\r\n[files]\r\n1:moved.txt\r\n1:gone.txt\r\n");
    const fs::path elsewhere = dir.path / "elsewhere";
    WriteFile(elsewhere / "moved.txt", "found");
    Recorder recorder;
    int prompts = 0;
    // The first missing-file prompt, for moved.txt, writes the other folder into the engine's
    // buffer and retries; gone.txt's prompt and then its error are both ignored, and the job still
    // returns 0.
    recorder.answer = [&](int event, int, char* text) {
        if (event == kEventMissingFile && prompts++ == 0) {
            std::snprintf(text, kPathBufferSize, "%s", elsewhere.c_str());  // the user's answer
            return kAnswerRetry;
        }
        return kAnswerIgnore;  // give up gone.txt at the prompt, then ignore the error
    };
    EXPECT_EQ(run_copy_engine("#files", "0:", recorder.events()), 0);
    EXPECT_EQ(ReadFile(dest / "moved.txt"), "found");
    // The prompt entries carry the disk folder that was searched, logged before the answer
    // replaced it; gone.txt then gives an error entry on its full path before its finish entry.
    const std::vector<std::string> expected = {
        "2:0:1:moved.txt",        "3:49:" + disk1.string(),
        "2:100:1:moved.txt",      "2:0:1:gone.txt",
        "3:49:" + disk1.string(), "1:2:" + (disk1 / "gone.txt").string(),
        "2:100:1:gone.txt",       "6:0:"};
    EXPECT_EQ(recorder.log, expected);
}

TEST_F(CopyEngineTest, FullDiskIsAWriteFaultOnTheDestinationFile) {
    ScriptFixture script("[disks]\r\n1=.\r\n");
    // 200000 bytes against the 70000-byte limit set below, so the write must fail partway.
    WriteFile(disk1 / "big.bin", std::string(200000, 'x'));
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 70000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Recorder recorder;
    recorder.answer = [](int event, int, char*) { return event == kEventError ? kAnswerStop : 1; };
    const uint16_t result = run_copy_engine("1:big.bin", "0:", recorder.events());
    // Limit and signal are restored before any assertion can return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(result, kCopyWriteFault);
    ASSERT_GE(recorder.log.size(), 2u);
    // The last error entry names the destination file, and the end entry carries the same result
    // as the return value.
    EXPECT_EQ(recorder.log[recorder.log.size() - 2], "1:29:" + (dest / "big.bin").string());
    EXPECT_EQ(recorder.log.back(), "6:29:");
    EXPECT_TRUE(fs::exists(dest / "big.bin"));  // the partly written file stays
}

TEST_F(CopyEngineTest, DirectoriesEmptyJobsAndStopping) {
    ScriptFixture script(
        "[disks]\r\n1=.\r\n[files]\r\na.txt\r\nb.txt\r\n"
        "[app.copy.sections]\r\n#files,0:\r\n#nothere,0:\r\n#files,0:second\r\n");
    WriteFile(disk1 / "a.txt", "a");
    WriteFile(disk1 / "b.txt", "b");
    Recorder recorder;
    // An empty list or an empty destination returns 0 with no events at all; an absent section
    // also returns 0 but still sends the end event.
    EXPECT_EQ(run_copy_engine("", "0:", recorder.events()), 0);
    EXPECT_EQ(run_copy_engine("#files", "", recorder.events()), 0);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(run_copy_engine("#nothere", "0:", recorder.events()), 0);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"6:0:"});

    recorder.log.clear();
    // dest/no is missing, so the job fails with 3 and one error entry on the full path comes
    // before the end entry.
    EXPECT_EQ(run_copy_engine("#files", "0:no/such", recorder.events()), 3);  // one level only
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"1:3:" + (dest / "no/such").string(), "6:3:"}));

    // The quit message seen after the first item stops the job with 1; no later job runs.
    recorder.log.clear();
    // Returning 0 to a finish progress entry is the quit message: the first job stops after a.txt,
    // yet run_copy_jobs still returns true.
    recorder.answer = [](int event, int arg, char*) {
        return event == kEventProgress && arg == 100 ? 0 : 1;
    };
    int total = 0;
    recorder.total = &total;
    EXPECT_TRUE(run_copy_jobs("app.copy.sections", recorder.events(), Recorder::Start));
    EXPECT_EQ(total, 4);  // two lists of two lines and a missing one
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"2:0:a.txt", "2:100:a.txt", "6:1:"}));
    EXPECT_FALSE(fs::exists(dest / "second"));
    // Before an item: 18.
    recorder.answer = [](int event, int, char*) { return event == kEventProgress ? 0 : 1; };
    EXPECT_EQ(run_copy_engine("#files", "0:", recorder.events()), kCopyStoppedBeforeItem);
    // A jobs section that does not exist makes run_copy_jobs return false.
    EXPECT_FALSE(run_copy_jobs("no.such.section", recorder.events(), Recorder::Start));
}

}  // namespace
}  // namespace installer::testing
