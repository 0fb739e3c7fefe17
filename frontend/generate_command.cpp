// Generate: the checks on the chosen files, then the engine's job, run to its end inside the
// command with the wait cursor showing.
#include "frontend/commands.h"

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
    return engine::generate_check(state.settings.output_style, paths).value_or("");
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
    engine::run_job(host, s.settings, s.engine, paths);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    draw_status_line(kStatusGenerate);
}

}  // namespace frontend
