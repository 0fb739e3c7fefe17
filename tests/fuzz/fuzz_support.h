// Shared by the fuzz harnesses: a scratch directory in memory, the fuzzed bytes written as a
// file there, a host that shows nothing, and a check that a run released every file it opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/host.h"

namespace fuzz {

// Full path of `name` in the harness's scratch directory (made on first use under /dev/shm when
// that exists, else the system's temporary directory, and removed when the harness ends).
std::string scratch_path(std::string_view name);

// Writes `bytes` as the file `name` of the scratch directory and returns its path.
std::string write_scratch_file(std::string_view name, std::span<const uint8_t> bytes);

// Sends the programs' standard output to /dev/null (the converters print progress there).
void silence_standard_output();

// Aborts when a run left a descriptor open: the lowest free descriptor before and after a run
// must be the same.
class DescriptorCheck {
public:
    DescriptorCheck();
    ~DescriptorCheck();

private:
    int lowest_free_;
};

// Messages and progress go nowhere; the harnesses look at results, not texts.
struct QuietHost final : engine::Host {
    void message_box(std::string_view, std::string_view, engine::MessageIcon) override {
        ++messages;
    }
    void clear_status_area() override {}
    void show_progress(int, int) override {}
    int messages = 0;
};

}  // namespace fuzz
