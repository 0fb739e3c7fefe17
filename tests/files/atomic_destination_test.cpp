// The destination that only a complete result replaces.
#include "files/atomic_destination.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files_test_support.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using files_test::Bytes;

// The two contents differ in length and bytes, so reading the path tells which one it holds.
const Bytes kOld{'o', 'l', 'd'};
const Bytes kNew{'n', 'e', 'w', '!'};

// Only permission bits are compared; if stat fails the zeroed struct gives mode 0.
mode_t mode_of(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The write is attempted only after a successful open.
bool write_new(AtomicDestination& destination, const std::string& path) {
    return destination.open(path) && destination.file().write_all(kNew);
}

TEST(AtomicDestination, CommitReplacesKeepingTheModeAndDiscardLeavesEverythingAsItWas) {
    // Covers each pairing of a destination that did or did not exist with a commit or a discard.
    for (const bool existed : {false, true}) {
        for (const bool commit : {false, true}) {
            SCOPED_TRACE(std::to_string(existed) + std::to_string(commit));
            const std::string path = files_test::scratch_path("out.bmp");
            // The path is removed first so a file left by an earlier run cannot pass for the
            // existed case.
            fs::remove(path);
            if (existed) {
                files_test::write_file("out.bmp", kOld);
                ::chmod(path.c_str(), 0640);
            }
            {
                AtomicDestination destination;
                ASSERT_TRUE(write_new(destination, path));
                EXPECT_FALSE(destination.is_direct());
                EXPECT_EQ(fs::exists(path), existed);  // nothing shows before the commit
                if (commit) {
                    EXPECT_TRUE(destination.commit());
                }
            }  // the destructor discards what was not committed
            EXPECT_EQ(files_test::leftovers(path), 0);
            if (commit) {
                EXPECT_EQ(files_test::read_file(path), kNew);
                // The umask can only be read by setting it, so it is set to 0 and restored at
                // once; a new file is expected at 0666 masked, e.g. 0644 under umask 022, while an
                // existing file keeps its 0640.
                const mode_t umask_now = ::umask(0);
                ::umask(umask_now);
                EXPECT_EQ(mode_of(path), existed ? 0640 : (0666 & ~umask_now));
            } else {
                EXPECT_EQ(fs::exists(path), existed);
                if (existed) {
                    EXPECT_EQ(files_test::read_file(path), kOld);
                }
            }
        }
    }
}

// Committing through a symbolic link leaves the link in place and puts the new bytes in its
// target.
TEST(AtomicDestination, ALinkKeepsPointingAtTheReplacedFile) {
    const std::string target = files_test::write_file("target.tga", kOld);
    const std::string link = files_test::scratch_path("link.tga");
    fs::remove(link);
    fs::create_symlink(target, link);
    AtomicDestination destination;
    ASSERT_TRUE(write_new(destination, link));
    ASSERT_TRUE(destination.commit());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(files_test::read_file(target), kNew);
    EXPECT_EQ(files_test::leftovers(target) + files_test::leftovers(link), 0);
}

// Character devices and /proc/self/fd names are opened in place, with no temporary file.
TEST(AtomicDestination, DevicesAndDescriptorNamesAreWrittenDirectly) {
    const std::string file = files_test::write_file("through_fd.bmp", kOld);
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    // This name reaches the file opened above, so its new bytes show whether the write went
    // through the descriptor.
    const std::string through_descriptor = "/proc/self/fd/" + std::to_string(descriptor);
    for (const std::string& path : {std::string("/dev/null"), through_descriptor}) {
        AtomicDestination destination;
        ASSERT_TRUE(write_new(destination, path)) << path;
        EXPECT_TRUE(destination.is_direct());
        EXPECT_TRUE(destination.commit());
    }
    ::close(descriptor);
    EXPECT_EQ(files_test::read_file(file), kNew);
    EXPECT_EQ(files_test::leftovers(file), 0);

    // Opening /dev/full succeeds but every write fails, and error() keeps the ENOSPC.
    AtomicDestination full;
    ASSERT_TRUE(full.open("/dev/full"));
    EXPECT_FALSE(full.file().write_all(kNew));
    EXPECT_EQ(full.error(), ENOSPC);
}

// A refused open keeps the system's error: ENOENT for a missing folder, EISDIR for a folder given
// as the destination.
TEST(AtomicDestination, RefusalsKeepTheSystemsReason) {
    AtomicDestination destination;
    EXPECT_FALSE(destination.open(files_test::scratch_path("missing/out.bmp")));
    EXPECT_EQ(destination.error(), ENOENT);
    const std::string folder = files_test::scratch_path("folder");
    fs::create_directories(folder);
    EXPECT_FALSE(destination.open(folder));
    EXPECT_EQ(destination.error(), EISDIR);

    // Root passes permission checks, so the EACCES cases cannot occur.
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    const std::string locked = files_test::write_file("locked.bmp", kOld);
    ::chmod(locked.c_str(), 0444);
    EXPECT_FALSE(destination.open(locked));  // a file the user may not write is not replaced
    EXPECT_EQ(destination.error(), EACCES);
    ::chmod(folder.c_str(), 0555);
    EXPECT_FALSE(destination.open(folder + "/out.bmp"));
    EXPECT_EQ(destination.error(), EACCES);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(files_test::read_file(locked), kOld);
}

}  // namespace
}  // namespace files
