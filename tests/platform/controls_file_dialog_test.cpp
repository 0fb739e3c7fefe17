// The file choosers in a scratch directory, driven through the idle hook as a user would:
// choosing by typing and by double-click, filters and wildcards, directories, the must-exist
// and overwrite prompts, the results and the current directory left behind.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "commdlg/file_dialog.h"
#include "commdlg/file_names.h"
#include "controls_test_support.h"
#include "scratch_dir.h"

namespace controls_test {

using namespace win;

namespace {

namespace fs = std::filesystem;
using win::commdlg::kDirectoryListId;
using win::commdlg::kDirectoryPathId;
using win::commdlg::kFileListId;
using win::commdlg::kTypeComboId;

// Description and pattern pairs, each ending in a zero. The literal's own terminating zero makes
// the double zero that ends the list. There are three filters, and nFilterIndex counts them from
// 1.
constexpr char kImageFilters[] =
    "Image Files (*.BMP;*.TGA)\0*.bmp;*.tga\0BMP Files (*.BMP)\0*.bmp\0TGA Files (*.TGA)\0*.tga\0";

// Reads each list box item in order with LB_GETTEXT into a zeroed 256-byte buffer.
std::vector<std::string> ListEntries(HWND list) {
    std::vector<std::string> entries;
    const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char buffer[256] = {};
        SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
        entries.push_back(buffer);
    }
    return entries;
}

class FileDialogTest : public ControlsTest {
protected:
    // mkdtemp replaces XXXXXX with a unique name and creates the directory. canonical gives the
    // form that fs::current_path() reports once a dialog has changed directory. The files cover
    // two images with extensions in different case, a text file, a hidden image, sub holding
    // c.bmp, and a hidden directory.
    void SetUp() override {
        ControlsTest::SetUp();
        saved_cwd_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "ctl_chooser_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = fs::canonical(pattern).string();
        for (const char* name : {"a.bmp", "b.TGA", "notes.txt", ".hidden.bmp"})
            std::ofstream(dir_ + "/" + name) << "x";
        fs::create_directory(dir_ + "/sub");
        std::ofstream(dir_ + "/sub/c.bmp") << "x";
        fs::create_directory(dir_ + "/.secret");
    }
    // The dialogs change the current directory, so it is restored before the scratch directory is
    // removed. The error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        fs::current_path(saved_cwd_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        ControlsTest::TearDown();
    }
    // A chooser record as the main window fills it.
    OPENFILENAME Record(const char* title, DWORD flags) {
        OPENFILENAME ofn;
        ofn.hwndOwner = parent;
        ofn.lpstrFilter = kImageFilters;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = path_;
        ofn.nMaxFile = sizeof path_;
        ofn.lpstrFileTitle = title_;
        ofn.nMaxFileTitle = sizeof title_;
        ofn.lpstrInitialDir = dir_.c_str();
        ofn.lpstrTitle = title;
        ofn.lpstrDefExt = "BMP";
        ofn.Flags = flags;
        return ofn;
    }
    // The idle hook runs `steps` one after the other, one per idle call (nested calls too).
    void Script(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        wt::SetIdleHook([this] {
            if (next_ < steps_.size()) steps_[next_++]();
        });
    }

    std::string dir_;
    fs::path saved_cwd_;
    char path_[MAX_PATH_LEN + 1] = {};
    char title_[MAX_TITLE_LEN + 1] = {};
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

TEST_F(FileDialogTest, TypedNameIsChosenWithPathTitleOffsetsAndCurrentDirectory) {
    OPENFILENAME ofn = Record("Source File", OFN_FILEMUSTEXIST);
    std::vector<std::string> files, directories;
    Script({[&] {
        HWND dialog = FindWindow(nullptr, "Source File");
        ASSERT_NE(dialog, nullptr);
        // The lists are read while the dialog is up, before anything is typed.
        files = ListEntries(GetDlgItem(dialog, kFileListId));
        directories = ListEntries(GetDlgItem(dialog, kDirectoryListId));
        wt::TypeText("b.TGA");
        wt::KeyPress(VK_RETURN);
    }});
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // The pattern list *.bmp;*.tga matches b.TGA, while notes.txt and .hidden.bmp are left out.
    EXPECT_EQ(files, (std::vector<std::string>{"a.bmp", "b.TGA"}))
        << "filter case-blind, hidden left out";
    // .secret is hidden and so is missing from the directory list.
    EXPECT_EQ(directories, (std::vector<std::string>{"..", "sub"}));
    EXPECT_EQ(std::string(path_), dir_ + "/b.TGA");
    EXPECT_EQ(std::string(title_), "b.TGA");
    // nFileOffset points just past the slash after dir_, and nFileExtension just past the last
    // dot.
    EXPECT_EQ(ofn.nFileOffset, dir_.size() + 1);
    EXPECT_EQ(std::string(path_ + ofn.nFileExtension), "TGA");
    // The chooser leaves the current directory at the chosen file's directory.
    EXPECT_EQ(fs::current_path().string(), dir_);
}

TEST_F(FileDialogTest, DoubleClickChoosesAFileAndOpensADirectory) {
    OPENFILENAME ofn = Record("Pick", OFN_FILEMUSTEXIST);
    std::string shown_path;
    // Double-clicks the middle of the entry's row. The list's own font is selected so tmHeight
    // matches its rows, and 1 pixel comes before the first row.
    auto double_click_entry = [](HWND list, const std::string& name) {
        const std::vector<std::string> entries = ListEntries(list);
        const int index = int(std::find(entries.begin(), entries.end(), name) - entries.begin());
        ASSERT_LT(index, int(entries.size())) << name;
        HDC dc = GetDC(list);
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0)));
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        ReleaseDC(list, dc);
        wt::DoubleClick(list, 10, 1 + index * tm.tmHeight + tm.tmHeight / 2);
    };
    Script({[&] {
                HWND dialog = FindWindow(nullptr, "Pick");
                // Opening sub refills the lists. The second step reads them on the next idle call.
                double_click_entry(GetDlgItem(dialog, kDirectoryListId), "sub");
            },
            [&] {
                HWND dialog = FindWindow(nullptr, "Pick");
                shown_path = Text(GetDlgItem(dialog, kDirectoryPathId));
                double_click_entry(GetDlgItem(dialog, kFileListId), "c.bmp");
            }});
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_TRUE(shown_path.ends_with("/sub")) << shown_path;
    EXPECT_EQ(std::string(path_), dir_ + "/sub/c.bmp");
    EXPECT_EQ(fs::current_path().string(), dir_ + "/sub");
}

TEST_F(FileDialogTest, WildcardsDirectoriesAndTheTypeListFilter) {
    OPENFILENAME ofn = Record("Filter", 0);
    // 3 picks the third filter, since the index counts from 1.
    ofn.nFilterIndex = 3;  // TGA Files
    std::vector<std::vector<std::string>> seen;
    std::string type_shown;
    auto files = [&] {
        seen.push_back(ListEntries(GetDlgItem(FindWindow(nullptr, "Filter"), kFileListId)));
    };
    Script({[&] {
        type_shown = Text(GetDlgItem(FindWindow(nullptr, "Filter"), kTypeComboId));
        files();
        // A typed wildcard with Enter refilters the list instead of choosing a file.
        wt::TypeText("*.txt");
        wt::KeyPress(VK_RETURN);
        files();
        // A typed directory name with Enter moves into that directory.
        wt::TypeText("sub");
        wt::KeyPress(VK_RETURN);
        files();
        wt::TypeText("../*.BMP");
        wt::KeyPress(VK_RETURN);
        files();
        wt::KeyPress(VK_ESCAPE);
    }});
    const std::string before = fs::current_path().string();
    // A cancelled chooser returns false.
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(type_shown, "TGA Files (*.TGA)");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::vector<std::string>{"b.TGA"});
    EXPECT_EQ(seen[1], std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(seen[2].empty()) << "the typed wildcard stays in force in sub";
    EXPECT_EQ(seen[3], std::vector<std::string>{"a.bmp"});
    EXPECT_EQ(fs::current_path().string(), before) << "Cancel leaves the current directory";
}

TEST_F(FileDialogTest, MustExistPromptKeepsTheDialogOpen) {
    OPENFILENAME ofn = Record("Source File", OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    // Drains earlier entries so the log holds only this test's boxes.
    wt::TakeMessageBoxLog();
    Script({[&] {
                wt::TypeText("nodir/x.bmp");
                wt::KeyPress(VK_RETURN);  // the message box's loop calls the next step
            },
            [&] { wt::KeyPress(VK_RETURN); },
            [&] {
                // "missing" gets the default extension. missing.bmp does not exist, so the
                // not-found box appears.
                wt::TypeText("missing");
                wt::KeyPress(VK_RETURN);
            },
            [&] { wt::KeyPress(VK_RETURN); },
            [&] {
                wt::TypeText("a");  // the default extension makes it a.bmp
                wt::KeyPress(VK_RETURN);
            }});
    ASSERT_TRUE(GetOpenFileName(&ofn));
    const std::string log = wt::TakeMessageBoxLog();
    EXPECT_NE(log.find(dir_ + "/nodir/x.bmp\nPath not found."), std::string::npos) << log;
    EXPECT_NE(log.find("Source File\n" + dir_ +
                       "/missing.bmp\nFile not found.\n"
                       "Please verify the correct filename was given."),
              std::string::npos)
        << log;
    EXPECT_EQ(std::string(path_), dir_ + "/a.bmp");
}

TEST_F(FileDialogTest, OverwritePromptAsksBeforeReplacing) {
    OPENFILENAME ofn = Record("Destination File", OFN_OVERWRITEPROMPT);
    wt::TakeMessageBoxLog();
    Script({[&] {
                wt::TypeText("a.bmp");
                // a.bmp exists, so Enter brings up the replace question.
                wt::KeyPress(VK_RETURN);
            },
            [&] { wt::KeyPress('N'); },  // No: the dialog stays
            [&] {
                wt::TypeText("new");  // a new file needs no question
                wt::KeyPress(VK_RETURN);
            }});
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(path_), dir_ + "/new.bmp");
    const std::string log = wt::TakeMessageBoxLog();
    EXPECT_NE(log.find(dir_ + "/a.bmp already exists.\nDo you want to replace it?"),
              std::string::npos)
        << log;

    // The same record is used again, and Yes lets the existing b.TGA be chosen.
    Script({[&] {
                wt::TypeText("b.TGA");
                wt::KeyPress(VK_RETURN);
            },
            [&] { wt::KeyPress('Y'); }});
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(path_), dir_ + "/b.TGA");
}

TEST(FileNames, ProgramPatternListsRunnableFilesToo) {
    using win::commdlg::ListDirectory;
    const ScratchDir scratch("programs");
    ASSERT_FALSE(scratch.path.empty());
    const fs::path dir = scratch.path;
    // Every file gets the same shell line. Only viewer and .hidden then get the owner's execute
    // bit.
    for (const char* name : {"viewer", "notes.txt", "setup.EXE", ".hidden"})
        std::ofstream(dir / name) << "#!/bin/sh\n";
    fs::create_directory(dir / "bin");
    fs::permissions(dir / "viewer", fs::perms::owner_exec, fs::perm_options::add);
    fs::permissions(dir / ".hidden", fs::perms::owner_exec, fs::perm_options::add);
    fs::permissions(dir / "bin", fs::perms::owner_all);
    // Both spellings list setup.EXE through a case-blind match and add viewer for its execute bit.
    // .hidden stays out though executable, and bin, a directory, is not among the files.
    for (const char* pattern : {"*.exe", "*.EXE"})
        EXPECT_EQ(ListDirectory(scratch.path, {pattern}).files,
                  (std::vector<std::string>{"setup.EXE", "viewer"}))
            << pattern;
    // "*" lists the plain names but neither hidden files nor directories.
    EXPECT_EQ(ListDirectory(scratch.path, {"*"}).files,
              (std::vector<std::string>{"notes.txt", "setup.EXE", "viewer"}));
    EXPECT_EQ(ListDirectory(scratch.path, {"*.txt"}).files,
              (std::vector<std::string>{"notes.txt"}));
    // "*.ex" must match the whole extension, and viewer is not added for this pattern either.
    EXPECT_EQ(ListDirectory(scratch.path, {"*.ex"}).files, (std::vector<std::string>{}));
}

TEST(FileNames, PathsTitlesAndFilters) {
    using namespace win::commdlg;
    // Double slashes, "." and the trailing slash go, and ".." removes the directory before it.
    EXPECT_EQ(NormalizePath("/a//b/./c/../d/"), "/a/b/d");
    // ".." at the root stays at the root.
    EXPECT_EQ(NormalizePath("/.."), "/");
    EXPECT_EQ(ResolveTyped("/x/y", "../z.bmp"), "/x/z.bmp");
    EXPECT_EQ(ResolveTyped("/x/y", "/abs"), "/abs");
    EXPECT_EQ(ParentOf("/a.bmp"), "/");
    EXPECT_EQ(TitleOf("/p/q/name.tga"), "name.tga");
    // "/p.d/name" is 9 bytes with no extension, so the offset is the string's end. In "/p/n.tga",
    // offset 5 is just past the dot.
    EXPECT_EQ(ExtensionOffset("/p.d/name"), 9u) << "a dot in a directory is no extension";
    EXPECT_EQ(ExtensionOffset("/p/n.tga"), 5u);
    const std::vector<FilterEntry> filters = ParseFilters(kImageFilters);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[2].description, "TGA Files (*.TGA)");
    EXPECT_EQ(SplitPatterns(filters[0].patterns), (std::vector<std::string>{"*.bmp", "*.tga"}));
    // A null filter string gives no filters.
    EXPECT_TRUE(ParseFilters(nullptr).empty());
    // The tail that fits 10 bytes behind "..." is kept: ".../to/dir" is exactly 10.
    EXPECT_EQ(ShortenForDisplay("/very/long/path/to/dir", 10), ".../to/dir");
    // "/a/étude" in 7 bytes leaves 4 after "...", which is "tude". One more byte would split the
    // two-byte é.
    EXPECT_EQ(ShortenForDisplay("/a/\xC3\xA9tude", 7), "...tude") << "not half a character";
}

}  // namespace
}  // namespace controls_test
