// The Dual-Image Stereogram's background reader: the header, palette or colour map, and rows
// read as the job reads them (row y of the output takes row y mod height).
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/background_reader.h"
#include "engine/working_blocks.h"
#include "fuzz_support.h"

namespace {
constexpr int kRowsRead = 40;  // past the end of short images, so rows wrap round
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto image_line = std::make_unique<uint8_t[]>(engine::kImageLineBytes);
    static const auto background = std::make_unique<engine::BackgroundImage>();

    fuzz::DescriptorCheck descriptors;
    const std::string path = fuzz::write_scratch_file("background.img", std::span(data, size));
    fuzz::QuietHost host;
    engine::FileHandle file;
    *background = engine::BackgroundImage{};
    const std::span<uint8_t> scratch(image_line.get(), engine::kImageLineBytes);
    if (!engine::open_background(host, file, path)) __builtin_trap();
    if (!engine::read_background_header(host, file, scratch, *background)) return 0;
    std::array<uint32_t, engine::kMaxBackgroundWidth> row{};
    for (int y = 0; y < kRowsRead; ++y)
        if (!engine::read_background_row(host, file, y, scratch, *background, row)) break;
    return 0;
}
