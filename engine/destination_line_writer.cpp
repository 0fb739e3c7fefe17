// The file rows of Black & White, Random Color and Custom Color RDS lines.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/destination_writer_internal.h"

namespace engine {

void show_destination_line_error(Host& host) { show_destination_error(host, kLineWriteMessage); }

namespace {

// The lowest bits of eight entries as one byte, the first in the most significant bit. Each
// group of four entries is read as one 64-bit word, bits 0, 16, 32 and 48 kept; the multiply
// moves them, without carries, to bits 63, 62, 61 and 60.
uint8_t pack_eight(const int16_t* entries) {
    constexpr uint64_t kLowBits = 0x0001000100010001ull;
    constexpr uint64_t kGather = (1ull << 63) | (1ull << 46) | (1ull << 29) | (1ull << 12);
    uint64_t first = 0, second = 0;
    std::memcpy(&first, entries, sizeof first);
    std::memcpy(&second, entries + 4, sizeof second);
    return uint8_t(((first & kLowBits) * kGather) >> 60 << 4 |
                   ((second & kLowBits) * kGather) >> 60);
}

// Eight pixels per byte, the leftmost in the most significant bit; only the lowest bit of an
// entry counts, and the bytes after the last pixel (the padding) are zero.
void pack_one_bit_row(const int16_t* line, std::size_t width, std::span<uint8_t> row) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= width; x += 8) row[x >> 3] = pack_eight(line + x);
    }
    std::fill(row.begin() + std::ptrdiff_t(x >> 3), row.end(), uint8_t{0});
    for (; x < width; ++x) row[x >> 3] |= uint8_t((line[x] & 1) << (7 - (x & 7)));
}

// One byte per pixel, the low byte of the entry; the padding is zero.
void copy_low_bytes(const int16_t* line, std::size_t width, std::span<uint8_t> row) {
    for (std::size_t x = 0; x < width; ++x) row[x] = uint8_t(line[x]);
    std::fill(row.begin() + std::ptrdiff_t(width), row.end(), uint8_t{0});
}

// Black & White BMP rows hold eight pixels per byte; every other row one pixel per byte.
void pack_row(bool one_bit, std::span<const int16_t> line, std::size_t width,
              std::span<uint8_t> row) {
    if (one_bit)
        pack_one_bit_row(line.data(), width, row);
    else
        copy_low_bytes(line.data(), width, row);
}

bool one_bit_rows(const Settings& settings) {
    return !settings.destination_is_targa && settings.output_style == kBlackWhite;
}

}  // namespace

std::size_t destination_row_bytes(const Settings& settings, const SourceImage& source,
                                  const BackgroundImage* background) {
    const uint32_t width = uint32_t(std::max(source.width, 0));
    if (settings.oversample > 1)
        return std::size_t(width) * (true_color_rows_are_grey(settings, background) ? 1 : 3);
    if (settings.output_style == kDualImage && background)
        return dual_row_bytes(settings, *background, width);
    if (settings.destination_is_png)
        return (std::size_t(width) * std::size_t(png_palette_bits(settings.output_style)) + 7) / 8;
    if (settings.destination_is_targa) return width;
    return std::size_t(bmp_row_bytes(width, one_bit_rows(settings) ? 1 : 8));
}

void pack_destination_row(const Settings& settings, const SourceImage& source,
                          std::span<const int16_t> line, std::span<uint8_t> row) {
    pack_row(one_bit_rows(settings), line, std::size_t(source.width), row);
}

}  // namespace engine
