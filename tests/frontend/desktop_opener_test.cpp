// Help Contents, Help Search and the default viewer open with the desktop's opener (xdg-open),
// here a recording script on PATH; without it the user is told.
#include <cstdlib>
#include <memory>

#include "dialog_fixture.h"
#include "record_pipe.h"

namespace frontend::testing {

using namespace win;

namespace {

namespace fs = std::filesystem;

// PATH holds only a fresh bin directory, so xdg-open is found only after install_opener writes it
// there. TearDown restores the saved PATH before the base class cleans up.
class DesktopOpenerTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        const char* path = std::getenv("PATH");
        // getenv returns null when PATH is unset; it is then saved, and later restored, as empty.
        saved_path = path ? path : "";
        bin = dir / "bin";
        fs::create_directories(bin);
        ::setenv("PATH", bin.string().c_str(), 1);
        // The opener script writes what it was given to this record's path, and opened() reads it
        // back.
        record = std::make_unique<RecordPipe>((dir / "opened").string());
    }
    void TearDown() override {
        ::setenv("PATH", saved_path.c_str(), 1);
        DialogTest::TearDown();
    }
    void install_opener() {
        const fs::path opener = bin / "xdg-open";
        // The script writes its argument count, then each argument in brackets. For example, one
        // path with a blank gives "1\n[/d/my picture.bmp]\n", which shows the path arrived as a
        // single argument.
        std::ofstream(opener) << "#!/bin/sh\n{ echo $#; for a; do echo \"[$a]\"; done; } > '"
                              << record->path() << "'\n";
        // owner_all includes execute permission, so the shell can run the script.
        fs::permissions(opener, fs::perms::owner_all);
    }
    // What the opener was started with, once it has written it down.
    std::string opened() { return record->read_record(); }
    std::string saved_path;
    fs::path bin;
    std::unique_ptr<RecordPipe> record;
};

}  // namespace

TEST_F(DesktopOpenerTest, HelpOpensTheContentsAndTheSearchPage) {
    install_opener();
    const std::string help = GetProgramDirectory() + "/help/";
    ASSERT_TRUE(fs::exists(help + "index.html")) << "help pages are copied beside the program";
    command(kCmdHelpContents);
    EXPECT_EQ(opened(), "1\n[" + help + "index.html]\n");
    command(kCmdHelpSearch);
    EXPECT_EQ(opened(), "1\n[" + help + "search.html]\n");
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
    EXPECT_EQ(focused(), kExitButton);
}

// No opener is installed here, so the program reports the page and the missing opener in a message
// box.
TEST_F(DesktopOpenerTest, HelpWithoutTheOpenerSaysWhy) {
    command(kCmdHelpSearch);
    const std::string log = wt::TakeMessageBoxLog();
    EXPECT_EQ(log, "TERVIX\nThe help page " + GetProgramDirectory() +
                       "/help/search.html cannot be opened: the desktop's opener xdg-open is "
                       "missing or did not start.");
}

TEST_F(DesktopOpenerTest, TheDefaultViewerIsTheDesktopsImageViewer) {
    install_opener();
    const std::string image = (dir / "my picture.bmp").string();
    front().files[kDestinationFile].path = image;
    command(kCmdViewDestination);
    EXPECT_EQ(opened(), "1\n[" + image + "]\n");  // the path with its blank, one argument
}

// The file chooser's step types the full path and presses Enter. Viewing the image must leave
// every file selection empty, keep the folder out of the remembered directories and keep the
// status unchanged.
TEST_F(DesktopOpenerTest, BrowseViewsAnyImageAndChangesNoSelection) {
    install_opener();
    const fs::path image = dir / "other picture.tga";
    std::ofstream(image) << "x";
    const int status = front().status_index;
    std::string title;
    script({[&] {
        title = caption(GetActiveWindow());
        wt::TypeText(image.string());
        wt::KeyPress(VK_RETURN);
    }});
    command(kCmdBrowse);
    EXPECT_EQ(title, "View Image");
    EXPECT_EQ(opened(), "1\n[" + image.string() + "]\n");
    for (const FileSelection& file : front().files) EXPECT_EQ(file.path, "");
    for (const std::string& d : front().preferences.directories) EXPECT_NE(d, dir.string());
    EXPECT_EQ(front().status_index, status);
}

}  // namespace frontend::testing
