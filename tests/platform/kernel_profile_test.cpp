// Profile files: lookups, rewriting in place, limits, hostile files, the settings file's place.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/file_io.h"
#include "kernel/kernel.h"
#include "saved_environment.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Write replaces the profile byte for byte and Contents reads it back whole. file_ is built from
// dir_, which refers into scratch_, so these three members must keep their order.
class ProfileTest : public ::testing::Test {
protected:
    void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
    std::string Contents() const {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The buffer holds MAX_PATH_LEN characters plus the NUL. The fallback "none" makes a missing
    // key distinguishable from an empty value.
    std::string Get(const char* section, const char* key, const char* fallback = "none") {
        char buffer[win::MAX_PATH_LEN + 1];
        win::GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, file_.c_str());
        return buffer;
    }
    bool Put(const char* section, const char* key, const char* value) {
        return win::WritePrivateProfileString(section, key, value, file_.c_str()) == win::TRUE;
    }

    ScratchDir scratch_{"profile"};
    const std::string& dir_ = scratch_.path;
    const std::string file_ = dir_ + "/tervix.ini";
    SavedEnvironment environment_{"XDG_CONFIG_HOME", "HOME"};
};

// Sections and keys are found case-blind, with blanks around '=' trimmed. Changing a value
// rewrites only the text after '=', so "Viewer = eog" becomes "Viewer =/usr/bin/My Viewer". A new
// key goes at the end of its section, before the blank line. A new section goes at the end of the
// file after a blank line. Comments and other lines stay as they were.
TEST_F(ProfileTest, UpdatesInPlaceKeepingEverythingElse) {
    Write(
        "; written by hand\n[Other]\nKey=keep me\n\n[FILES]\nViewer = eog\nextra=1\n\n"
        "[directories]\nsource=/a\n");
    EXPECT_EQ(Get("files", "VIEWER"), "eog");  // case-blind, blanks around '=' trimmed
    EXPECT_EQ(Get("other", "key"), "keep me");
    EXPECT_EQ(Get("files", "missing"), "none");
    EXPECT_EQ(Get("nosection", "key"), "none");

    ASSERT_TRUE(Put("files", "viewer", "/usr/bin/My Viewer"));
    ASSERT_TRUE(Put("Files", "added", "2"));
    ASSERT_TRUE(Put("DIRECTORIES", "Source", "/b"));
    ASSERT_TRUE(Put("new", "k", "v"));
    EXPECT_EQ(Contents(),
              "; written by hand\n[Other]\nKey=keep me\n\n[FILES]\nViewer =/usr/bin/My Viewer\n"
              "extra=1\nadded=2\n\n[directories]\nsource=/b\n\n[new]\nk=v\n");
    EXPECT_EQ(Get("files", "viewer"), "/usr/bin/My Viewer");
}

// With no file, Get returns the caller's fallback. The first Put creates the file, and sections
// appear in the order they were first written, separated by a blank line.
TEST_F(ProfileTest, NewFileHoldsSectionsInTheOrderWritten) {
    EXPECT_EQ(Get("files", "viewer", "pbrush.exe"), "pbrush.exe");
    ASSERT_TRUE(Put("files", "viewer", "pbrush.exe"));
    ASSERT_TRUE(Put("directories", "source", "/home/u/Depth Maps"));
    ASSERT_TRUE(Put("directories", "color", "/c"));
    EXPECT_EQ(Contents(),
              "[files]\nviewer=pbrush.exe\n\n[directories]\nsource=/home/u/Depth Maps\ncolor=/c\n");
}

// A null value deletes one key, and a null key deletes the whole section including its header.
// Deleting from a section that does not exist succeeds and changes nothing.
TEST_F(ProfileTest, DeletesKeysAndSections) {
    Write("[a]\nx=1\ny=2\n[b]\nz=3\n");
    ASSERT_TRUE(Put("a", "x", nullptr));
    ASSERT_TRUE(Put("b", nullptr, nullptr));
    ASSERT_TRUE(Put("gone", "x", nullptr));  // nothing to delete is no error
    EXPECT_EQ(Contents(), "[a]\ny=2\n");
}

// Values are cut to MAX_PATH_LEN characters and at their first line break, so
// "first\n[evil]\nkey=x" cannot add a section. A long line written by someone else is cut the same
// way on reading. With a 6-byte buffer, 5 characters and the NUL are copied and 5 is returned.
TEST_F(ProfileTest, ValuesAreCutAtThePathLimitAndTheirFirstLineEnd) {
    const std::string long_value(5000, 'v');
    ASSERT_TRUE(Put("files", "viewer", long_value.c_str()));
    EXPECT_EQ(Get("files", "viewer"), std::string(win::MAX_PATH_LEN, 'v'));
    ASSERT_TRUE(Put("files", "viewer", "first\n[evil]\nkey=x"));
    EXPECT_EQ(Get("files", "viewer"), "first");
    EXPECT_EQ(Get("evil", "key"), "none");

    Write("[files]\nviewer=" + long_value + "\n");  // a long line written by someone else
    EXPECT_EQ(Get("files", "viewer").size(), size_t(win::MAX_PATH_LEN));
    char small[6];
    EXPECT_EQ(
        win::GetPrivateProfileString("files", "viewer", "", small, sizeof small, file_.c_str()), 5);
    EXPECT_STREQ(small, "vvvvv");
}

// Each refused name would read back differently: '=' inside a key, ']' inside a section, a line
// break, or an empty key.
TEST_F(ProfileTest, RefusesNamesThatWouldBreakTheFile) {
    EXPECT_FALSE(Put("files", "a=b", "x"));
    EXPECT_FALSE(Put("fi]les", "a", "x"));
    EXPECT_FALSE(Put("files", "a\nb", "x"));
    EXPECT_FALSE(Put("files", "", "x"));
}

// When a file uses CR LF, the added separator and lines use CR LF too, and values are read without
// the CR.
TEST_F(ProfileTest, ReadsAndKeepsCrLfLines) {
    Write("[files]\r\nviewer=gimp\r\n");
    EXPECT_EQ(Get("files", "viewer"), "gimp");
    ASSERT_TRUE(Put("directories", "source", "/s"));
    EXPECT_EQ(Contents(), "[files]\r\nviewer=gimp\r\n\r\n[directories]\r\nsource=/s\r\n");
}

// 200000 bytes of junk before a valid section do not stop the lookup. A file one byte over
// MAX_SMALL_FILE_BYTES is neither read nor rewritten, and its size stays the same. A directory at
// the path gives the fallback, and Put fails.
TEST_F(ProfileTest, HostileFilesGiveDefaultsAndAreNotRewritten) {
    std::string binary;
    for (int i = 0; i < 200000; ++i) binary += char(i * 7919 % 256);
    binary += "\n[files]\nviewer=found\n";
    Write(binary);
    EXPECT_EQ(Get("files", "viewer"), "found");  // binary junk before it is harmless

    const std::string huge(win::detail::MAX_SMALL_FILE_BYTES + 1, '[');
    Write(huge);
    EXPECT_EQ(Get("files", "viewer"), "none");
    EXPECT_FALSE(Put("files", "viewer", "x"));
    EXPECT_EQ(Contents().size(), huge.size());

    fs::remove(file_);
    fs::create_directory(file_);
    EXPECT_EQ(Get("files", "viewer"), "none");
    EXPECT_FALSE(Put("files", "viewer", "x"));
}

// Found by the fuzz harness: a NUL byte inside a value gave a length past the string's end.
TEST_F(ProfileTest, ValueEndsAtANulByte) {
    // The literal is 21 bytes with a NUL right after "pb". The value stops at that NUL, so 2 is
    // returned and the buffer holds "pb".
    Write(std::string("[files]\nviewer=pb\0(x\n", 21));
    char buffer[win::MAX_PATH_LEN + 1];
    EXPECT_EQ(
        win::GetPrivateProfileString("files", "viewer", "", buffer, sizeof buffer, file_.c_str()),
        2);
    EXPECT_STREQ(buffer, "pb");
}

// The write reaches the link's target, and the link itself stays a symbolic link rather than being
// replaced by a regular file.
TEST_F(ProfileTest, WritesThroughASymbolicLink) {
    const std::string target = dir_ + "/real.ini";
    std::ofstream(target) << "[files]\nviewer=a\n";
    fs::create_symlink(target, file_);
    ASSERT_TRUE(Put("files", "viewer", "b"));
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(Get("files", "viewer"), "b");
}

// A directory that can be written keeps the file itself. For a missing one, the path falls back to
// XDG_CONFIG_HOME/tervix, creating that folder. A relative XDG_CONFIG_HOME is ignored in favour of
// HOME/.config.
TEST_F(ProfileTest, SettingsFileLiesBesideTheProgramOrInTheUserConfiguration) {
    EXPECT_EQ(win::detail::SettingsFilePathIn(dir_, "tervix.ini"), dir_ + "/tervix.ini");

    ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    const std::string fallback = win::detail::SettingsFilePathIn(dir_ + "/missing", "tervix.ini");
    EXPECT_EQ(fallback, dir_ + "/config/tervix/tervix.ini");
    EXPECT_TRUE(fs::is_directory(dir_ + "/config/tervix"));

    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    ::setenv("HOME", dir_.c_str(), 1);
    EXPECT_EQ(win::detail::SettingsFilePathIn(dir_ + "/missing", "tervix.ini"),
              dir_ + "/.config/tervix/tervix.ini");

    // A program directory the user may not write: the user's own copy starts as the
    // installer's file (as root the check runs in a child that becomes another user).
    const std::string program_dir = dir_ + "/system";
    fs::create_directory(program_dir);
    std::ofstream(program_dir + "/tervix.ini") << "[files]\nviewer=installed\n";
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(program_dir, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    ::setenv("XDG_CONFIG_HOME", (dir_ + "/user").c_str(), 1);
    // The check runs in a forked child, so that giving up root or the chmod does not touch the
    // test process. _exit skips the parent's exit handlers. The exit status is 2 when the setup
    // failed, 1 when a check failed, and 0 when the user path was chosen, seeded with the
    // installer's value and written.
    const pid_t child = ::fork();
    if (child == 0) {
        const bool root = ::geteuid() == 0;
        if (root ? ::setuid(65534) != 0 : ::chmod(program_dir.c_str(), 0555) != 0) ::_exit(2);
        const std::string own = win::detail::SettingsFilePathIn(program_dir, "tervix.ini");
        char viewer[64];
        win::GetPrivateProfileString("files", "viewer", "", viewer, sizeof viewer, own.c_str());
        const bool written = win::WritePrivateProfileString("files", "viewer", "mine", own.c_str());
        ::_exit(own == dir_ + "/user/tervix/tervix.ini" && std::string(viewer) == "installed" &&
                        written
                    ? 0
                    : 1);
    }
    int status = 0;
    // Owner permissions are restored so the scratch directory can be removed. The installer's
    // second line must still read "installed", because the child wrote only to its own copy.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    fs::permissions(program_dir, fs::perms::owner_all);
    std::ifstream installed(program_dir + "/tervix.ini");
    std::string first, second;
    std::getline(installed, first);
    std::getline(installed, second);
    EXPECT_EQ(second, "viewer=installed");

    char program[win::MAX_PATH_LEN + 1];
    // GetModuleFileName gives the running program's path; its parent must equal
    // GetProgramDirectory.
    ASSERT_GT(win::GetModuleFileName(nullptr, program, sizeof program), 0);
    EXPECT_EQ(win::detail::ParentDirectory(program), win::GetProgramDirectory());
    // The system's folder is the user's stable one, not the program's (which may be removable).
    SavedEnvironment environment{"XDG_DATA_HOME"};
    // GetWindowsDirectory returns XDG_DATA_HOME plus "/tervix". "/srv/data/tervix" is 16
    // characters, which is the value returned; with a 2-byte buffer it returns 17, the size needed
    // including the NUL.
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    char windows[win::MAX_PATH_LEN + 1];
    EXPECT_EQ(win::GetWindowsDirectory(windows, sizeof windows), 16u);
    EXPECT_STREQ(windows, "/srv/data/tervix");
    EXPECT_EQ(win::GetWindowsDirectory(windows, 2), 17u);
}

// A program with help/ beside it keeps its files (and tervix.ini) there; one installed under a
// prefix finds them in <prefix>/share/tervix and keeps tervix.ini per user even when it could
// write into <prefix>/bin.
TEST_F(ProfileTest, InstalledProgramsFindTheirFilesUnderThePrefix) {
    // DataDirectoryOf returns a folder that has help/ inside it, a bin folder's
    // prefix/share/tervix when that exists, and otherwise the folder itself. For prefix/bin,
    // SettingsFilePathIn chooses the user configuration even though bin can be written.
    const std::string own_folder = dir_ + "/tervix", prefix = dir_ + "/prefix";
    fs::create_directories(own_folder + "/help");
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/share/tervix/help");
    EXPECT_EQ(win::detail::DataDirectoryOf(own_folder), own_folder);
    EXPECT_EQ(win::detail::DataDirectoryOf(prefix + "/bin"), prefix + "/share/tervix");
    EXPECT_EQ(win::detail::DataDirectoryOf(dir_), dir_);  // neither: beside the program

    ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    EXPECT_EQ(win::detail::SettingsFilePathIn(own_folder, "tervix.ini"),
              own_folder + "/tervix.ini");
    EXPECT_EQ(win::detail::SettingsFilePathIn(prefix + "/bin", "tervix.ini"),
              dir_ + "/config/tervix/tervix.ini");
}

}  // namespace
