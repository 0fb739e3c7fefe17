// The job's host in tervix-batch: every message box becomes a line "Caption: text" on standard
// error, and progress a bar on standard error when it is a terminal. The reasons why files could
// not be used are kept for the caller to print after the job.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/host.h"

namespace batch {

inline constexpr int kProgressBarWidth = 40;

struct StderrHost final : engine::Host {
    std::FILE* stream = stderr;
    bool show_bar = false;
    int message_count = 0;  // the messages of failures (stop icon); warnings are not counted
    // The files the job could not use, each "<file>: <reason>", in the order they were told.
    std::vector<std::string> file_failures;

    StderrHost(std::FILE* to, bool bar) : stream(to), show_bar(bar) {}

    void message_box(std::string_view text, std::string_view caption,
                     engine::MessageIcon icon) override;
    void clear_status_area() override;
    void show_progress(int line_index, int line_count) override;
    void file_failed(std::string_view path, int error) override;

private:
    int drawn_percent_ = -1;  // what the bar shows now; -1: no bar on the screen
    void erase_bar();
};

}  // namespace batch
