// A host for tests: records every message box and progress call instead of showing them.
#pragma once

#include <string>
#include <vector>

#include "engine/host.h"

namespace engine::testing {

struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
};

struct RecordingHost final : Host {
    std::vector<Message> messages;
    std::vector<std::string> calls;         // "message text", "clear", "progress y/n"
    std::vector<std::string> failed_files;  // "path errno", told after the messages

    void message_box(std::string_view text, std::string_view caption, MessageIcon icon) override {
        messages.push_back({std::string(text), std::string(caption), icon});
        calls.push_back("message " + std::string(text));
    }
    void clear_status_area() override { calls.push_back("clear"); }
    void file_failed(std::string_view path, int error) override {
        failed_files.push_back(std::string(path) + " " + std::to_string(error));
    }
    void show_progress(int line_index, int line_count) override {
        calls.push_back("progress " + std::to_string(line_index) + "/" +
                        std::to_string(line_count));
    }
    // The one message shown, or "" when none or more than one was shown.
    std::string only_message() const { return messages.size() == 1 ? messages[0].text : ""; }
};

}  // namespace engine::testing
