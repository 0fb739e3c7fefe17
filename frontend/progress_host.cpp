/*
 * Adapts the engine's Host calls to the main window: message boxes are owned by it and give the
 * earlier focus back, status clearing and progress drawing go to the status line, and a stop flag
 * is raised between lines.
 */
#include "frontend/progress_host.h"

#include <string>

#include "frontend/front_state.h"
#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

void MainWindowHost::message_box(std::string_view text, std::string_view caption,
                                 engine::MessageIcon icon) {
    // Taken before the box takes the focus, and given back only if that window still exists when
    // the box closes.
    HWND focus = GetFocus();
    const std::string text_z(text), caption_z(caption);
    MessageBox(front().main_window, text_z.c_str(), caption_z.c_str(),
               icon == engine::MessageIcon::Stop ? MB_ICONSTOP : MB_ICONEXCLAMATION);
    if (focus && IsWindow(focus)) SetFocus(focus);
}

void MainWindowHost::clear_status_area() { frontend::clear_status_area(); }

void MainWindowHost::show_progress(int line_index, int line_count) {
    frontend::show_progress(line_index, line_count);
    // Once set, the flag is never cleared here, so stop_requested stays true for the rest of the
    // job.
    if (ServeDisplayWhileBusy()) stopped = true;
}

}  // namespace frontend
