// Generate: the checks on the chosen files, then the engine's job, run to its end inside the
// command with the wait cursor showing.
#include "frontend/commands.h"
#include "frontend/focus.h"
#include "frontend/progress_host.h"
#include "frontend/window_drawing.h"

namespace frontend {

std::string_view generate_check(const FrontState& state) {
    const std::string& source = state.files[kSourceFile].path;
    const std::string& destination = state.files[kDestinationFile].path;
    const std::string& background = state.files[kBackgroundFile].path;
    // Exact text, letter case counting; two empty paths are equal.
    if (source == destination || source == background || destination == background)
        return "Source, Destination, and Background files must be different";
    if (state.settings.destination_is_png) return {};  // any source may go to a PNG
    const int16_t destination_targa = state.settings.destination_is_targa;
    if (state.settings.output_style == engine::kDualImage) {
        if (destination_targa != state.files[kBackgroundFile].is_targa)
            return "Destination file must be same type as Background.";
    } else if (destination_targa != state.files[kSourceFile].is_targa) {
        return "Destination file must be same type as Source.";
    }
    return {};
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
