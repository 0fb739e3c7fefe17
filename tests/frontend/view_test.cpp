// The View items: the viewer from the settings file with the image path as its one argument.
#include <fstream>

#include "main_window_fixture.h"
#include "record_pipe.h"

namespace frontend::testing {

using namespace win;

TEST_F(FileTest, ViewWithoutAFileSaysSo) {
    SendMessage(main, WM_COMMAND, WPARAM(kCmdViewDestination), 0);
    EXPECT_NE(wt::TakeMessageBoxLog().find("TERVIX\nImage File Name missing"), std::string::npos);
}

TEST_F(FileTest, ViewStartsTheViewerOfTheSettingsFileWithThePath) {
    // A viewer with a blank in its path that writes down the argument it got.
    const std::filesystem::path viewer = dir / "my viewer.sh";
    const RecordPipe seen((dir / "seen").string());
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen.path() << "'\n";
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    const std::filesystem::path settings = dir / "tervix.ini";
    std::ofstream(settings) << "[files]\nviewer=" << viewer.string() << "\n";
    front().preferences.settings_file = settings.string();

    const std::string image = (dir / "a picture.bmp").string();
    front().files[kSourceFile].path = image;
    SendMessage(main, WM_COMMAND, WPARAM(kCmdViewSource), 0);
    EXPECT_EQ(seen.read_record(), image);
    EXPECT_EQ(wt::TakeMessageBoxLog(), "");
}

}  // namespace frontend::testing
