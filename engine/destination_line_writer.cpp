// Writing output lines of Black & White, Random Color and Custom Color RDS.
#include <algorithm>

#include "engine/destination_writer_internal.h"

namespace engine {

bool write_row(Host& host, FileHandle& file, std::span<const uint8_t> row) {
    if (file.write_all(row)) return true;
    show_destination_error(host, kLineWriteMessage);
    return false;
}

namespace {

bool line_fits(const SourceImage& source, std::span<const int16_t> line,
               std::span<uint8_t> image_line, uint64_t row_bytes) {
    return source.width >= 0 && std::size_t(source.width) <= line.size() &&
           row_bytes <= image_line.size();
}

}  // namespace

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
    std::fill(row.begin(), row.end(), uint8_t{0});  // the padding is zero
    const std::size_t width = std::size_t(source.width);
    if (black_white) {
        // Eight pixels per byte, the leftmost in the most significant bit.
        for (std::size_t x = 0; x < width; ++x)
            row[x >> 3] |= uint8_t((line[x] & 1) << (7 - (x & 7)));
    } else {
        for (std::size_t x = 0; x < width; ++x) row[x] = uint8_t(line[x]);
    }
    return write_row(host, file, row);
}

bool write_targa_line(Host& host, FileHandle& file, const SourceImage& source,
                      std::span<const int16_t> line, std::span<uint8_t> image_line) {
    const std::size_t width = std::size_t(source.width);
    if (!line_fits(source, line, image_line, width)) {
        show_destination_error(host, kLineWriteMessage);
        return false;
    }
    for (std::size_t x = 0; x < width; ++x) image_line[x] = uint8_t(line[x]);
    return write_row(host, file, image_line.first(width));
}

}  // namespace engine
