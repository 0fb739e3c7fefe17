// Generate: the checks on the chosen files, then the engine's job, run inside the command with
// the wait cursor showing, to its end or until Escape stops it.
#include "frontend/commands.h"

#include "engine/destination_writer.h"
#include "engine/generate_check.h"
#include "frontend/focus.h"
#include "frontend/progress_host.h"
#include "frontend/window_drawing.h"

namespace frontend {

using namespace win;

std::string_view generate_check(const FrontState& state) {
    const engine::JobPaths paths{state.files[kSourceFile].path,
                                 state.files[kDestinationFile].path,
                                 state.files[kBackgroundFile].path,
                                 {}};
    const std::string_view message =
        engine::generate_check(state.settings.output_style, paths).value_or("");
    // An oversampled picture is true-colour, which a BMP destination cannot hold.
    const engine::Settings& settings = state.settings;
    if (message.empty() && settings.oversample > 1 && !settings.destination_is_targa &&
        !settings.destination_is_png)
        return engine::kOversampleNeedsTrueColorMessage;
    return message;
}

void generate() {
    FrontState& s = front();
    move_focus(kGenerateButton, kStatusGenerate);
    const std::string_view message = generate_check(s);
    if (!message.empty()) {
        remember_focus_holder();
        MessageBox(s.main_window, std::string(message).c_str(), kProgramName, MB_ICONSTOP);
        give_focus_to_holder();
        return;
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const engine::JobPaths paths{s.files[kSourceFile].path, s.files[kDestinationFile].path,
                                 s.files[kBackgroundFile].path, s.files[kColorFile].path};
    MainWindowHost host;
    const int16_t done = engine::run_job(host, s.settings, s.engine, paths);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    draw_status_line(host.stopped && !done ? kStatusStopped : kStatusGenerate);
}

}  // namespace frontend
