// Writing a whole picture as a PNG: the samples are packed row by row and streamed through the
// encoder a block of rows at a time.
#include <unistd.h>

#include <algorithm>

#include "engine/line_batches.h"
#include "engine/picture.h"

namespace engine {

namespace {

void pack_row(const PngFormat& format, const uint16_t* samples, std::span<uint8_t> row) {
    const std::size_t width = format.width;
    if (format.bit_depth == 1) {
        std::fill(row.begin(), row.end(), uint8_t{0});
        for (std::size_t x = 0; x < width; ++x) row[x >> 3] |= uint8_t((samples[x] & 1) << (7 - (x & 7)));
    } else if (format.bit_depth == 16) {
        for (std::size_t x = 0; x < width; ++x) {
            row[2 * x] = uint8_t(samples[x] >> 8);
            row[2 * x + 1] = uint8_t(samples[x]);
        }
    } else {
        const std::size_t count = width * (format.color == PngColor::Rgb ? 3 : 1);
        for (std::size_t i = 0; i < count; ++i) row[i] = uint8_t(samples[i]);
    }
}

}  // namespace

bool write_png_picture_to(FileHandle& file, const PngFormat& format,
                          std::span<const uint16_t> samples, std::string& problem, unsigned threads) {
    const std::size_t per_row = std::size_t(format.width) * (format.color == PngColor::Rgb ? 3 : 1);
    if (!png_format_is_valid(format) || samples.size() < per_row * format.height) {
        problem = "PNG: the picture's size, colour type, palette or samples do not agree";
        return false;
    }
    PngEncoderPtr encoder = start_png(file, format, PngRowOrder::TopToBottom, worker_thread_count(threads), problem);
    if (!encoder) {
        problem = "PNG: " + problem;
        return false;
    }
    const std::size_t row_bytes = png_row_bytes(format);
    const std::size_t block_rows = std::max<std::size_t>(1, (std::size_t(1) << 20) / row_bytes);
    std::vector<uint8_t> block(block_rows * row_bytes);
    for (std::size_t y = 0; y < format.height; y += block_rows) {
        const std::size_t rows = std::min<std::size_t>(block_rows, format.height - y);
        for (std::size_t i = 0; i < rows; ++i)
            pack_row(format, samples.data() + (y + i) * per_row, {block.data() + i * row_bytes, row_bytes});
        if (!add_png_rows(*encoder, {block.data(), rows * row_bytes})) break;
    }
    if (!finish_png(*encoder)) {
        problem = "PNG: the file could not be written";
        return false;
    }
    return true;
}

bool write_png_picture(std::string_view path, const PngFormat& format,
                       std::span<const uint16_t> samples, std::string& problem, unsigned threads) {
    FileHandle file = path == "-" ? FileHandle(::dup(1)) : create_for_writing(path);
    if (!file.is_open()) {
        problem = "cannot create " + std::string(path);
        return false;
    }
    if (!write_png_picture_to(file, format, samples, problem, threads)) return false;
    if (!file.close()) {
        problem = "PNG: the file could not be written";
        return false;
    }
    return true;
}

}  // namespace engine
