// The engine's host for a job started by Generate: its message boxes are owned by the main
// window (the focus is given back afterwards) and its progress is drawn in the status line.
// Between lines the display is served (the window manager's pings answered, exposed windows
// drawn again) without any message reaching the program; Escape pressed meanwhile stops the job.
#pragma once

#include "engine/host.h"

namespace frontend {

struct MainWindowHost final : engine::Host {
    void message_box(std::string_view text, std::string_view caption,
                     engine::MessageIcon icon) override;
    void clear_status_area() override;
    void show_progress(int line_index, int line_count) override;
    bool stop_requested() override { return stopped; }

    bool stopped = false;  // Escape was pressed during the lines
};

}  // namespace frontend
