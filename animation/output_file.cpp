/*
 * Wraps the engine's atomic destination with the messages an animation shows. open and commit
 * report their failures to the host under the destination caption, while abandon discards what was
 * written without any message.
 */
#include "animation/output_file.h"

namespace animation {
namespace {

void show_error(engine::Host& host, const OutputFile& output, std::string_view text) {
    host.message_box(output.path + ": " + std::string(text), kDestinationErrorCaption,
                     engine::MessageIcon::Stop);
    // Also passes the destination's own error on to the host's file-failure report.
    host.file_failed(output.path, output.destination.error());
}

}  // namespace

bool open_output(engine::Host& host, OutputFile& output, std::string_view path) {
    output.path = path;
    if (output.destination.open(path)) return true;
    show_error(host, output, "Unable to open destination file");
    return false;
}

bool commit_output(engine::Host& host, OutputFile& output) {
    if (output.destination.commit()) return true;
    show_error(host, output, "Unable to write destination image line");
    return false;
}

void abandon_output(OutputFile& output) { output.destination.discard(); }

}  // namespace animation
