// The WebAssembly module's entry. tervix.js puts the depth map, background and colour file into
// the module's in-memory file system and runs the programs' own command-line functions on them,
// so the browser gives the very bytes and messages that tervix-batch gives. tervix-reveal's matcher
// (the stereo library) is not built for the browser, so the module has no reveal.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "engine/picture.h"

namespace {

std::string last_messages;  // what the last run printed

// Runs `program` with the arguments, its standard output and error caught in memory.
template <class Program>
int run_caught(int count, const char* const* args, Program program) {
    std::vector<std::string_view> list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) list.emplace_back(args[i]);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* messages = open_memstream(&text, &size);
    if (messages == nullptr) return 1;
    const int status = program(std::span<const std::string_view>(list), messages);
    std::fclose(messages);
    last_messages.assign(text, size);
    std::free(text);
    return status;
}

}  // namespace

extern "C" {

// tervix-batch with `count` arguments (those after the program name); returns its exit status.
int tervix_run(int count, const char* const* args) {
    return run_caught(count, args, [](std::span<const std::string_view> list, std::FILE* out) {
        return batch::run_batch(list, out, out, false);
    });
}

// Writes a depth map (`width` x `height` values, 0 the far plane, 65535 the nearest, rows from
// the top) to `path` as the 16-bit grey PNG tervix-depth makes; returns 0, else 1 with the
// problem in the messages.
int tervix_depth_png(int width, int height, const uint16_t* values, const char* path) {
    engine::PngFormat format;
    format.width = uint32_t(width);
    format.height = uint32_t(height);
    format.bit_depth = 16;
    const std::span<const uint16_t> samples(values, std::size_t(width) * std::size_t(height));
    return engine::write_png_picture(path, format, samples, last_messages, 1) ? 0 : 1;
}

// What the last run printed.
const char* tervix_messages() { return last_messages.c_str(); }

}  // extern "C"
