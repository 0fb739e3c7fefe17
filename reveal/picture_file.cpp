/*
 * Reads a picture through the engine's reader and turns it into one grey byte per pixel, and
 * writes grey pictures or depth maps either as PNG through the engine or as greyscale Targa files
 * built here. memory_needed never decodes the picture: it reads only the first bytes and sniffs
 * PNG, JPEG and BMP headers, taking any other file long enough as a Targa. Both Targa and PNG
 * output end in a destination that replaces the named file only after every byte is written.
 */
#include "reveal/picture_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "engine/atomic_destination.h"
#include "engine/file_handle.h"
#include "engine/file_kinds.h"
#include "engine/image_records.h"
#include "engine/picture.h"

namespace reveal {
namespace {

// A JPEG whose frame header lies beyond this many bytes runs jpeg_size off the end of the buffer,
// so memory_needed returns nothing for it.
constexpr std::size_t kHeaderBytes =
    std::size_t{64} * 1024;  // JPEG frames start within the first markers

// Folds bytes most significant first: {0x01, 0x02} gives 258, while little_endian below gives 513
// for the same bytes.
uint32_t big_endian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}
uint32_t little_endian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

// channels is 1 for grey sources and 3 for every other kind, which sets how many samples per pixel
// memory_needed counts.
struct Size {
    uint64_t width = 0, height = 0;
    int channels = 3;
};

// The first frame header of a JPEG, walking its markers.
std::optional<Size> jpeg_size(std::span<const uint8_t> bytes) {
    // Starts past the FF D8 start marker. Each segment's length counts its own two length bytes
    // but not the marker, hence the step of 2 + length; the loop bound keeps bytes[at + 9] in
    // range. In a frame header, height sits at +5, width at +7 and the component count at +9, so
    // one component means grey.
    std::size_t at = 2;
    while (at + 9 < bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const uint8_t marker = bytes[at + 1];
        const std::size_t length = big_endian(&bytes[at + 2], 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return Size{big_endian(&bytes[at + 7], 2), big_endian(&bytes[at + 5], 2),
                        bytes[at + 9] == 1 ? 1 : 3};
        at += 2 + length;
    }
    return std::nullopt;
}

// PNG: width and height in IHDR at bytes 16 and 20, colour type at 25, where 0 (grey) and 4 (grey
// with alpha) count as one channel. BMP stores a signed height, negative for rows top to bottom,
// so its magnitude is taken.
std::optional<Size> picture_size(std::span<const uint8_t> b) {
    if (b.size() >= 26 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G')
        return Size{big_endian(&b[16], 4), big_endian(&b[20], 4), b[25] == 0 || b[25] == 4 ? 1 : 3};
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) return jpeg_size(b);
    if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
        const auto height = int32_t(little_endian(&b[22], 4));
        return Size{little_endian(&b[18], 4), uint64_t(height < 0 ? -int64_t(height) : height), 3};
    }
    if (b.size() >= engine::kTargaHeaderSize)
        return Size{little_endian(&b[12], 2), little_endian(&b[14], 2),
                    b[2] == engine::kTargaGreyscale ? 1 : 3};
    return std::nullopt;
}

// A failed open reports "cannot create"; a failed write skips the commit and, like a failed
// commit, reports "cannot write", both with the path.
bool write_atomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    engine::AtomicDestination destination;
    if (!destination.open(path)) {
        error =
            "cannot create " + path + ": " + std::string(engine::error_text(destination.error()));
        return false;
    }
    if (!destination.file().write_all(bytes) || !destination.commit()) {
        error =
            "cannot write " + path + ": " + std::string(engine::error_text(destination.error()));
        return false;
    }
    return true;
}

// Type 3, 8 bits per pixel, rows stored bottom to top.
bool save_targa(const std::string& path, int width, int height,
                const std::function<uint8_t(std::size_t)>& level, std::string& error) {
    // The Targa header holds width and height in 16-bit fields, so larger sizes cannot be stored.
    if (width > UINT16_MAX || height > UINT16_MAX) {
        error = path + ": a Targa file holds at most 65535 x 65535 pixels";
        return false;
    }
    engine::TARGAFILEHEADER header;
    header.image_type = engine::kTargaGreyscale;
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    header.pixel_depth = 8;
    std::vector<uint8_t> bytes(engine::kTargaHeaderSize + std::size_t(width) * std::size_t(height));
    engine::encode_targa_header(header, bytes);
    std::size_t at = engine::kTargaHeaderSize;
    // y counts down because the file's rows run bottom to top while level takes top-down indices:
    // for width 3 and height 2 the bytes after the header hold indices 3, 4, 5, 0, 1, 2.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            bytes[at++] = level(std::size_t(y) * std::size_t(width) + std::size_t(x));
    return write_atomically(path, bytes, error);
}

}  // namespace

std::optional<OutputKind> output_kind(std::string_view path) {
    if (engine::names_png_destination(path)) return OutputKind::Png;
    if (engine::has_extension(path, ".tga")) return OutputKind::Targa;
    return std::nullopt;
}

std::optional<uint64_t> memory_needed(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> head(kHeaderBytes);
    // A file shorter than the buffer leaves fewer bytes; the resize keeps only those, so the
    // sniffers' length checks see the true size.
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    const std::optional<Size> size = picture_size(head);
    if (!size) return std::nullopt;
    // Reading holds the reader's samples (16 bits each, a transparency mark per pixel) and the
    // grey copy; revealing the grey levels and the separations, which become the depth in place.
    const uint64_t pixels = size->width * size->height;
    // For a 1000 x 1000 colour picture this gives 1000000 x (2 x 3 + 2) = 8000000 bytes; a grey
    // one gives 4 bytes per pixel.
    return std::max(pixels * (2 * uint64_t(size->channels) + 2), pixels * 3);
}

bool load_grey_picture(const std::string& path, GreyPicture& picture, std::string& error) {
    engine::Picture read;
    if (!engine::read_picture(path, read, error)) return false;
    picture.reset(read.width, read.height);
    // 16-bit samples are rounded to 8 bits by dividing by 257: 65535 gives 255 and 32896 gives
    // 128; 8-bit samples pass unchanged. Colour pixels use only the first three channels, so any
    // transparency is ignored.
    const auto level = [&](int x, int y, int channel) {
        const uint16_t sample = read.sample(x, y, channel);
        return uint8_t(read.bits == 16 ? (sample + 128) / 257 : sample);
    };
    for (int y = 0; y < read.height; ++y) {
        uint8_t* row = picture.row(y);
        for (int x = 0; x < read.width; ++x)
            row[x] = read.channels == 1
                         ? level(x, y, 0)
                         : grey_level(level(x, y, 0), level(x, y, 1), level(x, y, 2));
    }
    return true;
}

bool save_depth_map(const std::string& path, OutputKind kind, const DepthMap& depth,
                    std::string& error) {
    // The same rounding by 257 brings the 16-bit depth down to the Targa's 8 bits: 65535 becomes
    // 255 and 0 stays 0.
    if (kind == OutputKind::Targa)
        return save_targa(
            path, depth.width, depth.height,
            [&](std::size_t i) { return uint8_t((depth.values[i] + 128) / 257); }, error);
    engine::PngFormat format;
    format.width = uint32_t(depth.width);
    format.height = uint32_t(depth.height);
    format.color = engine::PngColor::Grey;
    format.bit_depth = 16;
    // Only the engine's message gains the path here; messages from save_targa carry it already.
    if (engine::write_png_picture(path, format, depth.values, error)) return true;
    error = path + ": " + error;
    return false;
}

bool save_grey_picture(const std::string& path, OutputKind kind, const GreyPicture& picture,
                       std::string& error) {
    if (kind == OutputKind::Targa)
        return save_targa(
            path, picture.width, picture.height, [&](std::size_t i) { return picture.values[i]; },
            error);
    engine::PngFormat format;
    format.width = uint32_t(picture.width);
    format.height = uint32_t(picture.height);
    format.color = engine::PngColor::Grey;
    format.bit_depth = 8;
    // The 8-bit levels are widened to 16-bit values without scaling; format.bit_depth stays 8.
    const std::vector<uint16_t> samples(picture.values.begin(), picture.values.end());
    if (engine::write_png_picture(path, format, samples, error)) return true;
    error = path + ": " + error;
    return false;
}

}  // namespace reveal
