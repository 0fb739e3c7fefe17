// DOS-style files and directories, wildcard search, free space, atoms and global blocks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kernel/kernel.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch directory, and Path joins a name onto it. dir_ refers into
// scratch_, which is why scratch_ must be declared first: members are initialised in declaration
// order.
class FilesTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    ScratchDir scratch_{"files"};
    const std::string& dir_ = scratch_.path;
};

// The path flag separates a missing final name from a missing directory on the way. ENOENT alone
// is FILE_NOT_FOUND, but with the flag it is PATH_NOT_FOUND. EPERM and EEXIST become
// ACCESS_DENIED, ENOSPC a write fault and EIO a read fault.
TEST(DosErrorTest, ErrnoMapsToDosCodes) {
    struct Case {
        int err;
        bool path;
        int dos;
    };
    constexpr Case cases[] = {
        {ENOENT, false, win::DOS_FILE_NOT_FOUND},  {ENOENT, true, win::DOS_PATH_NOT_FOUND},
        {ENOTDIR, false, win::DOS_PATH_NOT_FOUND}, {EMFILE, false, win::DOS_TOO_MANY_OPEN_FILES},
        {EACCES, false, win::DOS_ACCESS_DENIED},   {EPERM, true, win::DOS_ACCESS_DENIED},
        {EEXIST, true, win::DOS_ACCESS_DENIED},    {ENOMEM, false, win::DOS_NOT_ENOUGH_MEMORY},
        {ENOSPC, false, win::DOS_WRITE_FAULT},     {EIO, false, win::DOS_READ_FAULT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::DosErrorFromErrno(c.err, c.path), c.dos) << "errno " << c.err;
}

// OpenFile reports failure as HFILE_ERROR and puts the DOS code in info.nErrCode. A missing file,
// a missing parent directory and creating over a directory each give a different code.
TEST_F(FilesTest, OpenReadWriteSeekAndErrors) {
    win::OFSTRUCT info;
    EXPECT_EQ(win::OpenFile(Path("missing").c_str(), &info, win::OF_READ), win::HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, win::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(win::OpenFile(Path("nodir/file").c_str(), &info, win::OF_CREATE), win::HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, win::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(win::OpenFile(dir_.c_str(), &info, win::OF_CREATE), win::HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, win::DOS_ACCESS_DENIED);

    int out = win::OpenFile(Path("data").c_str(), &info, win::OF_CREATE | win::OF_WRITE);
    ASSERT_NE(out, win::HFILE_ERROR);
    EXPECT_EQ(win::_lwrite(out, "hello world", 11), 11u);
    EXPECT_EQ(win::_lclose(out), 0);
    EXPECT_NE(win::OpenFile(Path("data").c_str(), &info, win::OF_EXIST), win::HFILE_ERROR);
    EXPECT_EQ(std::string(info.szPathName), Path("data"));

    int in = win::_lopen(Path("data").c_str(), win::OF_READ);
    ASSERT_NE(in, win::HFILE_ERROR);
    // Origin 0 seeks from the start and origin 2 from the end. After seeking to 6 in the 11-byte
    // "hello world", a 16-byte read returns only the 5 bytes left, and the next read returns 0.
    // The buffer was zeroed, so "world" ends with a NUL.
    EXPECT_EQ(win::_llseek(in, 6, 0), 6);
    char buffer[16] = {};
    EXPECT_EQ(win::_lread(in, buffer, sizeof buffer), 5u);  // a short read at the end
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(win::_lread(in, buffer, sizeof buffer), 0u);
    EXPECT_EQ(win::_llseek(in, 0, 2), 11);
    EXPECT_EQ(win::_lclose(in), 0);

    // Writes to /dev/full fail with ENOSPC. Where that device can be opened, _lwrite must return
    // UINT(-1) rather than a count; elsewhere the check is skipped.
    int full = win::_lopen("/dev/full", win::OF_WRITE);
    if (full != win::HFILE_ERROR) {  // a full disk: nothing written, the count says so
        EXPECT_EQ(win::_lwrite(full, "x", 1), win::UINT(-1));
        win::_lclose(full);
    }
}

TEST_F(FilesTest, DirectoryServices) {
    // MakeDirectory creates one level only. An existing directory gives ACCESS_DENIED, and a
    // missing parent gives PATH_NOT_FOUND.
    EXPECT_EQ(win::MakeDirectory(Path("new").c_str()), win::DOS_OK);
    EXPECT_EQ(win::MakeDirectory(Path("new").c_str()), win::DOS_ACCESS_DENIED);
    EXPECT_EQ(win::MakeDirectory(Path("a/b").c_str()), win::DOS_PATH_NOT_FOUND);  // one level
    EXPECT_TRUE(win::IsDirectory(Path("new").c_str()));
    std::ofstream(Path("file")) << "x";
    EXPECT_FALSE(win::IsDirectory(Path("file").c_str()));
    EXPECT_FALSE(win::IsDirectory(""));
    EXPECT_EQ(win::ChangeDirectory(Path("none").c_str()), win::DOS_PATH_NOT_FOUND);

    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow. CurrentDirectory reports the canonical path.
    const std::string before = win::CurrentDirectory();
    ASSERT_EQ(win::ChangeDirectory(Path("new").c_str()), win::DOS_OK);
    EXPECT_EQ(win::CurrentDirectory(), fs::canonical(Path("new")).string());
    ASSERT_EQ(win::ChangeDirectory(before.c_str()), win::DOS_OK);
}

// FreeSpace gives -1 for an empty or relative path. For a path not yet made, it measures the
// nearest existing ancestor. Both figures then come from one file system, so they may differ only
// by what other writers use meanwhile; the check allows 64 MiB.
TEST_F(FilesTest, FreeSpaceOfTheNearestExistingAncestor) {
    EXPECT_EQ(win::FreeSpace("relative/dir"), -1);
    EXPECT_EQ(win::FreeSpace(""), -1);
    const int64_t here = win::FreeSpace(dir_.c_str());
    EXPECT_GT(here, 0);
    const int64_t below = win::FreeSpace(Path("not/yet/made").c_str());
    EXPECT_GT(below, 0);
    EXPECT_LT(std::llabs(below - here), int64_t(64) << 20);  // the same file system
}

// '*' may match nothing and '?' matches exactly one character. '.' and '$' are ordinary
// characters, yet "*.*" also matches a name without a dot and "data.*" matches "data" itself. An
// empty pattern matches only an empty name.
TEST(WildcardTest, MatchesCaseBlind) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    constexpr Case cases[] = {
        {"*.txt", "readme.TXT", true},
        {"*.txt", "readme.txt.bak", false},
        {"*", "anything", true},
        {"*.*", "noextension", true},
        {"*.*", "a.b", true},
        {"data.*", "data", true},
        {"data.*", "database", false},
        {"?.bmp", "a.bmp", true},
        {"?.bmp", "ab.bmp", false},
        {"TERVIX.EX?", "tervix.exe", true},
        {"*SY$", "DRIVER.SY$", true},
        {"a*b*c", "aXXbYYbZc", true},
        {"a*b*c", "aXXbYY", false},
        {"", "", true},
        {"", "a", false},
        {"***", "", true},
    };
    // In the last check the 5000-character name has no 'b', so every way of placing the eight
    // stars fails. The test finishes quickly only if the matcher does not retry every split.
    for (const Case& c : cases)
        EXPECT_EQ(win::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
    // Many stars against a long near-miss stays fast.
    EXPECT_FALSE(win::MatchWildcard("*a*a*a*a*a*a*a*a*b", std::string(5000, 'a').c_str()));
}

// FindFirstFile fills data with the first match and returns a handle, or nullptr when nothing
// matches or the directory is missing. FindNextFile returns false once the matches run out.
// Matches come in name order, so '.' sorts before 'a'. Matching ignores case, and names starting
// with '.' are flagged hidden.
TEST_F(FilesTest, SearchFindsMatchingFilesInNameOrder) {
    for (const char* name : {"b.txt", "a.TXT", ".hidden.txt", "c.bmp"})
        std::ofstream(Path(name)) << name;
    fs::create_directory(Path("dir.txt"));  // directories never match

    win::FindData data;
    win::FindHandle* search = win::FindFirstFile(dir_.c_str(), "*.txt", &data);
    ASSERT_NE(search, nullptr);
    std::vector<std::pair<std::string, bool>> found{{data.name, data.hidden}};
    while (win::FindNextFile(search, &data)) found.emplace_back(data.name, data.hidden);
    win::FindClose(search);
    const std::vector<std::pair<std::string, bool>> expected{
        {".hidden.txt", true}, {"a.TXT", false}, {"b.txt", false}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(win::FindFirstFile(dir_.c_str(), "*.tga", &data), nullptr);
    EXPECT_EQ(win::FindFirstFile(Path("none").c_str(), "*", &data), nullptr);
}

// The source's modification time is set with utime, copied with CopyFileTime and read back from
// the target with stat. The copy fails when the source does not exist.
TEST_F(FilesTest, CopyFileTimeKeepsTheModificationTime) {
    std::ofstream(Path("from")) << "a";
    std::ofstream(Path("to")) << "b";
    const utimbuf old_times{700000000, 700000000};
    ASSERT_EQ(::utime(Path("from").c_str(), &old_times), 0);
    ASSERT_TRUE(win::CopyFileTime(Path("from").c_str(), Path("to").c_str()));
    struct stat st {};
    ASSERT_EQ(::stat(Path("to").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 700000000);
    EXPECT_FALSE(win::CopyFileTime(Path("none").c_str(), Path("to").c_str()));
}

// Names compare case-blind, and adding an existing name returns the same atom with its first
// spelling kept and one more use counted. GlobalDeleteAtom returns 0 while it knows the atom and
// hands the atom back once the atom is gone. An empty name gives 0.
TEST(AtomTest, CaseBlindNamesWithUseCounts) {
    const win::ATOM a = win::GlobalAddAtom("PROGMAN");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(win::GlobalAddAtom("progman"), a);
    EXPECT_EQ(win::GlobalFindAtom("ProgMan"), a);
    char name[16];
    EXPECT_EQ(win::GlobalGetAtomName(a, name, sizeof name), 7u);
    EXPECT_STREQ(name, "PROGMAN");
    EXPECT_EQ(win::GlobalDeleteAtom(a), 0);
    EXPECT_EQ(win::GlobalFindAtom("PROGMAN"), a);  // one use left
    EXPECT_EQ(win::GlobalDeleteAtom(a), 0);
    EXPECT_EQ(win::GlobalFindAtom("PROGMAN"), 0);
    EXPECT_EQ(win::GlobalDeleteAtom(a), a);  // unknown now
    EXPECT_EQ(win::GlobalAddAtom(""), 0);
}

// A new block reads as 20 zero bytes, and its handle round-trips through a 16-bit word.
// GlobalUnlock returns false after the only lock is released. GlobalFree returns nullptr on
// success; after that, locking gives nullptr and freeing again returns the handle. A request of 1
// << 40 bytes fails with nullptr.
TEST(GlobalMemoryTest, BlocksHaveSixteenBitHandles) {
    win::HGLOBAL block = win::GlobalAlloc(win::GMEM_MOVEABLE | win::GMEM_DDESHARE, 20);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(win::GlobalHandleFromWord(win::GlobalHandleWord(block)), block);
    EXPECT_EQ(win::GlobalSize(block), 20u);
    auto* data = static_cast<char*>(win::GlobalLock(block));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, 20), std::string(20, '\0'));
    std::strcpy(data, "[exitprogman(1)]");
    EXPECT_FALSE(win::GlobalUnlock(block));
    EXPECT_STREQ(static_cast<char*>(win::GlobalLock(block)), "[exitprogman(1)]");
    EXPECT_EQ(win::GlobalFree(block), nullptr);
    EXPECT_EQ(win::GlobalLock(block), nullptr);
    EXPECT_EQ(win::GlobalFree(block), block);
    EXPECT_EQ(win::GlobalAlloc(0, size_t(1) << 40), nullptr);
}

}  // namespace
