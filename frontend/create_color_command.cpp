// The Create Color command: the dialog runs on what the main window holds, and the main window
// takes over what the dialog's result says.
#include "coloreditor/create_color_dialog.h"
#include "frontend/external_commands.h"
#include "frontend/file_commands.h"

namespace frontend {

using namespace win;

void run_create_color_dialog() {
    FrontState& s = front();
    coloreditor::CreateColorRequest request;
    request.instance = s.instance;
    request.owner = s.main_window;
    request.face_brush = s.face_brush;
    request.label_font = s.label_font;
    request.color_directory = s.preferences.directories[kColorFile];
    request.random_background_color = s.settings.random_background_color;
    const coloreditor::CreateColorResult result = coloreditor::run_create_color_dialog(request);

    s.settings.random_background_color = result.random_background_color;
    if (result.cancelled) s.settings.random_background_flag = result.random_background_flag;
    if (result.saved) {
        s.preferences.directories[kColorFile] = result.directory;
        switch_to_color_file(result.path, result.title);
    }
}

}  // namespace frontend
