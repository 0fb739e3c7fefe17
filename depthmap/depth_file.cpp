/*
 * Writes a DepthImage to a file in one of two ways. For PNG it hands the values to
 * engine::write_png_picture as 16-bit grey. For Targa it builds the whole file in memory as 8-bit
 * levels and writes it through an AtomicDestination, which is committed only after every byte has
 * been written; "-" sends it to standard output.
 */
#include "depthmap/depth_file.h"

#include <array>
#include <vector>

#include <unistd.h>

#include "engine/image_records.h"
#include "engine/picture.h"
#include "files/atomic_destination.h"
#include "files/file_handle.h"

namespace depthmap {
namespace {

// Type 3, 8 bits per pixel, rows stored bottom to top.
std::vector<uint8_t> encode_targa8(const DepthImage& image) {
    engine::TARGAFILEHEADER header;
    header.image_type = engine::kTargaGreyscale;
    header.width = uint16_t(image.width);
    header.height = uint16_t(image.height);
    header.pixel_depth = 8;
    // The header followed by one byte per pixel, with no ID field and no colour map.
    std::vector<uint8_t> bytes(engine::kTargaHeaderSize +
                               std::size_t(image.width) * std::size_t(image.height));
    engine::encode_targa_header(header, bytes);
    std::size_t at = engine::kTargaHeaderSize;
    // The image stores the top row first, so the rows are written starting from the last one.
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) bytes[at++] = depth_to_8_bits(image.at(x, y));
    return bytes;
}

// An existing file is replaced only by a complete one, as the PNG writer does; "-" is standard
// output.
bool write_file(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    files::AtomicDestination destination;
    if (path == "-") {
        // Standard output is duplicated, so the handle holds a descriptor of its own rather than
        // standard output's.
        destination.hold_for(files::FileHandle(::dup(STDOUT_FILENO)));
    } else if (!destination.open(path)) {
        error =
            "cannot create " + path + ": " + std::string(files::error_text(destination.error()));
        return false;
    }
    // commit runs only after the whole buffer has been written.
    if (!destination.file().write_all(bytes) || !destination.commit()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool save_depth_image(const std::string& path, const DepthImage& image, DepthFileKind kind,
                      std::string& error) {
    if (kind == DepthFileKind::Targa8) return write_file(path, encode_targa8(image), error);
    engine::PngFormat format;
    format.width = uint32_t(image.width);
    format.height = uint32_t(image.height);
    format.color = engine::PngColor::Grey;
    format.bit_depth = 16;
    // The writer's message is prefixed with the path so the user can tell which file failed.
    if (engine::write_png_picture(path, format, image.values, error)) return true;
    error = path + ": " + error;
    return false;
}

}  // namespace depthmap
