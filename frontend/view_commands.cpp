// Viewing an image with the viewer program of the settings file: the three View items and Browse.
#include <string>

#include "dialogs/file_choosers.h"
#include "frontend/external_commands.h"
#include "frontend/front_state.h"
#include "frontend/settings_file.h"

namespace frontend {

using namespace win;

namespace {

// The viewer, one space, the path. A viewer path with blanks is quoted so that it stays the
// program; the rest of the line is the viewer's one argument.
std::string viewer_command_line(const std::string& viewer, const std::string& path) {
    const bool quote = viewer.find(' ') != std::string::npos && viewer.front() != '"';
    return (quote ? "\"" + viewer + "\"" : viewer) + " " + path;
}

}  // namespace

void view_image(const std::string& path) {
    if (path.empty()) {
        MessageBox(front().main_window, "Image File Name missing", kProgramName, MB_ICONSTOP);
        return;
    }
    // A viewer that cannot be started gives no message. The viewer is read from the settings
    // file at every use, not taken from memory.
    WinExec(viewer_command_line(viewer_from_settings_file(), path).c_str(), SW_SHOWNORMAL);
}

void browse_images() {
    const dialogs::ChooserRequest request{"View Image", dialogs::kImageFilters, 1, "BMP",
                                          front().preferences.program_directory};
    std::string path, title;
    if (dialogs::open_chooser(front().main_window, request, &path, &title)) view_image(path);
}

}  // namespace frontend
