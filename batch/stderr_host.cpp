/*
 * Serves as the engine's host on a stdio stream. Messages become single lines that start with
 * their caption, progress is a one-line bar redrawn in place, and file failures are gathered for
 * printing later. drawn_percent_ ties these together: -1 means no bar is on screen, and every
 * message first erases a drawn bar so its text never runs on after the bar.
 */
#include "batch/stderr_host.h"

#include "engine/file_handle.h"

namespace batch {

void StderrHost::erase_bar() {
    if (drawn_percent_ < 0) return;
    // "\r" returns to the start of the line and ESC[K clears to its end, which wipes the bar
    // without moving to a new line.
    std::fputs("\r\033[K", stream);
    drawn_percent_ = -1;
}

void StderrHost::message_box(std::string_view text, std::string_view caption,
                             engine::MessageIcon icon) {
    erase_bar();
    if (icon == engine::MessageIcon::Stop) ++message_count;  // a warning is no failure
    std::fwrite(caption.data(), 1, caption.size(), stream);
    std::fputs(": ", stream);
    // A message box may hold line breaks; here the message stays on one line.
    for (const char c : text) std::fputc(c == '\n' || c == '\r' ? ' ' : c, stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void StderrHost::clear_status_area() {
    erase_bar();
    std::fflush(stream);
}

void StderrHost::show_progress(int line_index, int line_count) {
    if (!show_bar || line_count <= 0) return;
    // The percent counts the current line as done and is computed in long long so that the
    // multiplication by 100 cannot overflow int. For example, line_index 49 of 200 gives 50 * 100
    // / 200 = 25.
    const int percent =
        static_cast<int>((static_cast<long long>(line_index) + 1) * 100 / line_count);
    if (percent == drawn_percent_) return;  // redraw only when the bar changes
    drawn_percent_ = percent;
    const int filled = percent * kProgressBarWidth / 100;
    char bar[kProgressBarWidth + 1];
    for (int i = 0; i < kProgressBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kProgressBarWidth] = '\0';
    std::fprintf(stream, "\r[%s] %3d%%", bar, percent);
    std::fflush(stream);
}

void StderrHost::file_failed(std::string_view path, int error) {
    std::string line = std::string(path) + ": " + std::string(engine::error_text(error));
    // A linear search keeps each path-and-error line only once, so the same failure reported many
    // times is printed a single time.
    for (const std::string& told : file_failures)
        if (told == line) return;
    file_failures.push_back(std::move(line));
}

}  // namespace batch
