// Writing a whole picture as a PNG: the samples are packed row by row and streamed through the
// encoder a block of rows at a time.
#include <unistd.h>

#include <algorithm>

#include "engine/atomic_destination.h"
#include "engine/line_batches.h"
#include "engine/picture.h"

namespace engine {

namespace {

// Packs one row of samples into PNG byte order; `row` must hold png_row_bytes(format) bytes. Below
// 8 bits, 8 / bit_depth samples share a byte and the fields past the width are zeros: at 2 bits
// and width 5, the first byte holds samples 0 to 3 and the second holds sample 4 followed by three
// zero fields.
void pack_row(const PngFormat& format, const uint16_t* samples, std::span<uint8_t> row) {
    const std::size_t width = format.width;
    if (format.bit_depth < 8) {  // the leftmost pixel in the top bits
        const unsigned mask = (1u << format.bit_depth) - 1;
        for (std::size_t byte = 0, x = 0; x < width; ++byte) {
            unsigned packed = 0;
            for (int i = 0; i < 8 / format.bit_depth; ++i, ++x)
                packed = packed << format.bit_depth | (x < width ? samples[x] & mask : 0);
            row[byte] = uint8_t(packed);
        }
    } else if (format.bit_depth == 16) {
        for (std::size_t x = 0; x < width; ++x) {
            // 16-bit samples go high byte first, as PNG stores them.
            row[2 * x] = uint8_t(samples[x] >> 8);
            row[2 * x + 1] = uint8_t(samples[x]);
        }
    } else {
        // At 8 bits each sample is one byte, and RGB rows carry three samples per pixel.
        const std::size_t count = width * (format.color == PngColor::Rgb ? 3 : 1);
        for (std::size_t i = 0; i < count; ++i) row[i] = uint8_t(samples[i]);
    }
}

// "what: reason" when the system gave one (a full disk, the file size limit).
std::string with_reason(std::string_view what, int error) {
    // An error of 0 gives the text alone.
    return error == 0 ? std::string(what)
                      : std::string(what) + ": " + std::string(error_text(error));
}
}  // namespace

bool write_png_picture_to(FileHandle& file, const PngFormat& format,
                          std::span<const uint16_t> samples, std::string& problem,
                          unsigned threads) {
    // Samples per row are three per pixel for RGB and one otherwise, and the span must hold that
    // many for every row.
    const std::size_t per_row = std::size_t(format.width) * (format.color == PngColor::Rgb ? 3 : 1);
    if (!png_format_is_valid(format) || samples.size() < per_row * format.height) {
        problem = "PNG: the picture's size, colour type, palette or samples do not agree";
        return false;
    }
    PngEncoderPtr encoder =
        start_png(file, format, PngRowOrder::TopToBottom, worker_thread_count(threads), problem);
    if (!encoder) {
        problem = "PNG: " + problem;
        return false;
    }
    const std::size_t row_bytes = png_row_bytes(format);
    // Rows per block keep a block near 1 MiB, never fewer than one: 3000-byte rows give 349 rows.
    const std::size_t block_rows = std::max<std::size_t>(1, (std::size_t(1) << 20) / row_bytes);
    std::vector<uint8_t> block(block_rows * row_bytes);
    for (std::size_t y = 0; y < format.height; y += block_rows) {
        // The last block may be shorter: 1000 rows go as 349, 349 and 302.
        const std::size_t rows = std::min<std::size_t>(block_rows, format.height - y);
        for (std::size_t i = 0; i < rows; ++i)
            pack_row(format, samples.data() + (y + i) * per_row,
                     {block.data() + i * row_bytes, row_bytes});
        // A rejected block stops the loop, and what is returned then depends only on finish_png.
        if (!add_png_rows(*encoder, {block.data(), rows * row_bytes})) break;
    }
    if (!finish_png(*encoder)) {
        problem = with_reason("PNG: the file could not be written", file.error());
        return false;
    }
    return true;
}

bool write_png_picture(std::string_view path, const PngFormat& format,
                       std::span<const uint16_t> samples, std::string& problem, unsigned threads) {
    // A picture that cannot be written whole leaves an existing file of that name as it was.
    AtomicDestination destination;
    if (path == "-") {
        // Standard output is written through a duplicate of descriptor 1, which the destination
        // holds.
        destination.hold_for(FileHandle(::dup(1)));
    } else if (!destination.open(path)) {
        problem = "cannot create " + std::string(path) + ": " +
                  std::string(error_text(destination.error()));
        return false;
    }
    // Returning here skips the commit.
    if (!write_png_picture_to(destination.file(), format, samples, problem, threads)) return false;
    if (!destination.commit()) {
        problem = with_reason("PNG: the file could not be written", destination.error());
        return false;
    }
    return true;
}

}  // namespace engine
