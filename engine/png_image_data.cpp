#include "engine/png_image_data.h"

#include <libdeflate.h>

#include <cstring>

namespace engine {

namespace {

constexpr std::size_t kSignatureBytes = 8, kChunkFrameBytes = 12;  // length, type, CRC
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

uint32_t be32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

}  // namespace

bool gather_png_image_data(std::span<const uint8_t> file, PieceStream& stream) {
    stream = PieceStream{};
    std::size_t at = kSignatureBytes;
    bool seen_data = false;
    while (at <= file.size() && file.size() - at >= kChunkFrameBytes) {
        const uint8_t* chunk = file.data() + at;
        const uint32_t length = be32(chunk);
        if (length > kMaxChunkLength || file.size() - at - kChunkFrameBytes < length) return false;
        const uint8_t* type = chunk + 4;
        const uint8_t* data = chunk + 8;
        // The CRC covers the type and the data.
        if (libdeflate_crc32(0, type, 4 + std::size_t(length)) != be32(data + length)) return false;
        at += kChunkFrameBytes + length;
        const bool image_data = std::memcmp(type, "IDAT", 4) == 0;
        if (image_data) {
            stream.add({data, length});
            seen_data = true;
        } else if (seen_data) {
            return std::memcmp(type, "IEND", 4) == 0 && length == 0 && at == file.size();
        }
    }
    return false;
}

}  // namespace engine
