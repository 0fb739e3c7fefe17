// The colour definition file parser, applied to the colour arrays as a job applies it; the
// size's lowest bit picks the row order the bands are mirrored for.
#include <cstdint>
#include <span>

#include "engine/color_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DescriptorCheck descriptors;
    const std::string path = fuzz::write_scratch_file("colors.klr", std::span(data, size));
    fuzz::QuietHost host;
    engine::ColorArrays colors;
    const int16_t result = engine::read_color_file(host, path.c_str(), (size & 1) != 0, colors);
    if ((result == 1) != (host.messages == 0)) __builtin_trap();
    for (const auto* component : {&colors.red, &colors.green, &colors.blue})
        for (const int16_t value : *component)
            if (value < 0 || value > 255) __builtin_trap();
    return 0;
}
