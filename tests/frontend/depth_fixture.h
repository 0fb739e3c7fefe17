// A small depth image written by the tests: an uncompressed 8-bit greyscale Targa with a raised
// square in the middle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace frontend::testing {

inline void write_depth_targa(const std::filesystem::path& path, int width, int height) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 3;  // greyscale
    bytes[12] = uint8_t(width), bytes[13] = uint8_t(width >> 8);
    bytes[14] = uint8_t(height), bytes[15] = uint8_t(height >> 8);
    bytes[16] = 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(x > width / 4 && x < 3 * width / 4 && y > height / 4 ? 128 : 0);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace frontend::testing
