// Writing output lines of Black & White, Random Color and Custom Color RDS.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/destination_writer_internal.h"

namespace engine {

void show_destination_line_error(Host& host) { show_destination_error(host, kLineWriteMessage); }

bool write_row(Host& host, FileHandle& file, std::span<const uint8_t> row) {
    if (file.write_all(row)) return true;
    show_destination_line_error(host);
    return false;
}

namespace {

bool line_fits(const SourceImage& source, std::span<const int16_t> line,
               std::span<uint8_t> image_line, uint64_t row_bytes) {
    return source.width >= 0 && std::size_t(source.width) <= line.size() &&
           row_bytes <= image_line.size();
}

// The lowest bits of eight entries as one byte, the first in the most significant bit. Each
// group of four entries is read as one 64-bit word, bits 0, 16, 32 and 48 kept; the multiply
// moves them, without carries, to bits 63, 62, 61 and 60.
uint8_t pack_eight(const int16_t* entries) {
    constexpr uint64_t kLowBits = 0x0001000100010001ull;
    constexpr uint64_t kGather = (1ull << 63) | (1ull << 46) | (1ull << 29) | (1ull << 12);
    uint64_t first = 0, second = 0;
    std::memcpy(&first, entries, sizeof first);
    std::memcpy(&second, entries + 4, sizeof second);
    return uint8_t(((first & kLowBits) * kGather) >> 60 << 4 | ((second & kLowBits) * kGather) >> 60);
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

std::size_t destination_row_bytes(const Settings& settings, const SourceImage& source) {
    const uint32_t width = uint32_t(std::max(source.width, 0));
    if (settings.oversample > 1) return std::size_t(width) * (settings.output_style == kBlackWhite ? 1 : 3);
    if (settings.destination_is_png)
        return (std::size_t(width) * std::size_t(png_palette_bits(settings.output_style)) + 7) / 8;
    if (settings.destination_is_targa) return width;
    return std::size_t(bmp_row_bytes(width, one_bit_rows(settings) ? 1 : 8));
}

void pack_destination_row(const Settings& settings, const SourceImage& source,
                          std::span<const int16_t> line, std::span<uint8_t> row) {
    pack_row(one_bit_rows(settings), line, std::size_t(source.width), row);
}

bool write_bmp_line(Host& host, FileHandle& file, const Settings& settings,
                    const SourceImage& source, std::span<const int16_t> line,
                    std::span<uint8_t> image_line) {
    const bool black_white = settings.output_style == kBlackWhite;
    const uint64_t row_bytes = bmp_row_bytes(uint32_t(source.width), black_white ? 1 : 8);
    if (!line_fits(source, line, image_line, row_bytes)) {
        show_destination_error(host, kLineWriteMessage);
        return false;
    }
    const std::span<uint8_t> row = image_line.first(std::size_t(row_bytes));
    pack_row(black_white, line, std::size_t(source.width), row);
    return write_row(host, file, row);
}

bool write_targa_line(Host& host, FileHandle& file, const SourceImage& source,
                      std::span<const int16_t> line, std::span<uint8_t> image_line) {
    const std::size_t width = std::size_t(source.width);
    if (!line_fits(source, line, image_line, width)) {
        show_destination_error(host, kLineWriteMessage);
        return false;
    }
    copy_low_bytes(line.data(), width, image_line.first(width));
    return write_row(host, file, image_line.first(width));
}

}  // namespace engine
