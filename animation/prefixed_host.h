// A host that passes everything on to another one, with every message's text led by the name of
// the file it concerns: in an animation, "depth_0007.png: Unable to read source image line".
#pragma once

#include <string>

#include "engine/host.h"

namespace animation {

struct PrefixedHost final : engine::Host {
    engine::Host& to;
    std::string prefix;  // "file name: "

    PrefixedHost(engine::Host& host, std::string_view file)
        : to(host), prefix(std::string(file) + ": ") {}

    void message_box(std::string_view text, std::string_view caption,
                     engine::MessageIcon icon) override {
        to.message_box(prefix + std::string(text), caption, icon);
    }
    void clear_status_area() override { to.clear_status_area(); }
    void show_progress(int index, int count) override { to.show_progress(index, count); }
};

}  // namespace animation
