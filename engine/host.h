// What the job needs from its caller: message boxes and the progress display. The engine draws
// nothing itself; the main window supplies a host that draws, tervix-batch one that prints.
#pragma once

#include <string_view>

namespace engine {

enum class MessageIcon { Stop, Exclamation };

struct Host {
    // Shows a message owned by the caller's window; returns when the user has dismissed it.
    virtual void message_box(std::string_view text, std::string_view caption, MessageIcon icon) = 0;
    // Called once before the first line and once after the line loop, however it ended.
    virtual void clear_status_area() = 0;
    // Called after line `line_index` (0-based, file order) of `line_count` has been written.
    virtual void show_progress(int line_index, int line_count) = 0;
    // The system's reason (an errno value) why the file `path` could not be used, told after
    // the messages that said so. The main window's message boxes keep their own texts and
    // ignore it; tervix-batch prints it.
    virtual void file_failed(std::string_view /*path*/, int /*error*/) {}
    // Asked on the job's calling thread between lines. True stops the job: the lines already
    // read are finished, no more are read, and the destination stays as it was (the job returns
    // 0 without a message).
    virtual bool stop_requested() { return false; }

protected:
    ~Host() = default;
};

}  // namespace engine
