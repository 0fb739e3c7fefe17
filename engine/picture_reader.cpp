// Reading whole pictures: PNG and JPEG through the source decoders, BMP and Targa from the file's
// bytes through the bounds-checked record reader.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/file_kinds.h"
#include "engine/image_checks.h"
#include "engine/picture.h"
#include "engine/source_decoder.h"
#include "engine/working_blocks.h"

namespace engine {

namespace {

// Keeps the first message a decoder shows, as the problem.
struct ProblemHost final : Host {
    std::string problem;
    void message_box(std::string_view text, std::string_view, MessageIcon) override {
        if (problem.empty()) problem = text;
    }
    void clear_status_area() override {}
    void show_progress(int, int) override {}
};

// Stores `text` as the problem and returns false, so a caller can end with `return fail(...)` or
// `ok || fail(...)`.
bool fail(std::string& problem, std::string_view text) {
    problem = text;
    return false;
}

// Takes 64-bit values so that a negative or oversized header field is rejected here, before it is
// narrowed to the int fields of Picture.
bool size_accepted(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxImageWidth && height <= kMaxImageHeight;
}

// `held`: bytes held besides the samples (the decoder's, a transparency map to come).
bool allocate(Picture& picture, std::size_t held, std::string& problem) {
    // The limit counts 2 bytes per sample plus `held`; at the largest accepted size, 8191 x 32767
    // x 3 channels is 805,183,491 samples, or about 1.6 GB before `held`.
    const std::size_t count =
        std::size_t(picture.width) * std::size_t(picture.height) * std::size_t(picture.channels);
    if (held + count * sizeof(uint16_t) > kMaxWholePictureBytes)
        return fail(problem, kTooMuchMemory);
    picture.samples.assign(count, 0);  // no larger than 8191 x 32767 x 3
    return picture.samples.size() == count || fail(problem, "out of memory");
}

// The header readers receive a bound of kMaxWholePictureBytes, 2 bytes per kept sample and 1 byte
// per pixel for a transparency map, so an oversized header fails there, with the decoder's first
// message as the problem.
bool read_decoded(const SourceStream& stream, bool png, Picture& picture, std::string& problem) {
    ProblemHost host;
    SourceImage source;
    // The samples kept (16 bits each) and a transparency map that may come.
    const HeldBound bound{kMaxWholePictureBytes, sizeof(uint16_t), 1};
    if (!(png ? read_png_source_header(host, stream, source, bound)
              : read_jpeg_source_header(host, stream, source, bound)))
        return fail(problem, host.problem);
    // The decoder reports its output as a Targa type: true colour becomes 3 channels, anything
    // else a single grey channel.
    const bool colour = source.targa_header.image_type == kTargaTrueColor;
    picture.kind = png ? PictureKind::Png : PictureKind::Jpeg;
    picture.width = source.width;
    picture.height = source.height;
    picture.channels = colour ? 3 : 1;
    picture.bits = source.sample_bits;
    // Only a 4-channel source (colour plus alpha) can mark pixels transparent, so only then are
    // the map's width x height bytes counted against the limit.
    const std::size_t transparency =
        source.channels == 4 ? std::size_t(picture.width) * std::size_t(picture.height) : 0;
    if (!allocate(picture, source.decoder->held_bytes() + transparency, problem)) return false;
    std::vector<uint8_t> row(std::size_t(source.file_row_bytes));
    const bool wide = source.sample_bits == 16;
    // 16-bit rows hold two bytes per sample in host order, so sample k is read from byte 2k; 8-bit
    // rows give one byte per sample.
    auto sample = [&](std::size_t index) -> uint16_t {
        if (!wide) return row[index];
        uint16_t value;
        std::memcpy(&value, row.data() + 2 * index, 2);  // host byte order
        return value;
    };
    for (int y = 0; y < picture.height; ++y) {
        std::string line_problem;
        // The decoder is asked for one row at a time; anything but exactly one row ends the read,
        // with the format name put before the decoder's text.
        if (source.decoder->read_rows(1, row, line_problem) != 1)
            return fail(problem, std::string(png ? "PNG: " : "JPEG: ") + line_problem);
        uint16_t* out = picture.samples.data() +
                        std::size_t(y) * std::size_t(picture.width) * std::size_t(picture.channels);
        for (std::size_t x = 0; x < std::size_t(picture.width); ++x) {
            const std::size_t in = x * std::size_t(source.channels);
            // Copies the first `channels` samples of each source pixel; a fourth (alpha) sample is
            // never stored.
            for (int c = 0; c < picture.channels; ++c) *out++ = sample(in + std::size_t(c));
            if (source.channels == 4 && sample(in + 3) == 0) {
                // The map is made on the first pixel with alpha 0, so `transparent` stays empty
                // for a picture without one; other alpha values count as opaque.
                if (picture.transparent.empty())
                    picture.transparent.assign(
                        std::size_t(picture.width) * std::size_t(picture.height), 0);
                picture.transparent[std::size_t(y) * std::size_t(picture.width) + x] = 1;
            }
        }
    }
    return true;
}

// The bytes already read and the whole rest of the file.
std::vector<uint8_t> read_rest(FileHandle& file, std::span<const uint8_t> first) {
    std::vector<uint8_t> bytes(first.begin(), first.end());
    std::size_t size = bytes.size();
    for (;;) {
        // Grows the buffer by 1 MiB per pass; a pass that fills its whole MiB asks for more, and
        // the first short read (end of file or an error) ends the loop. With 16 bytes already held
        // and a 1.5 MiB file, the first pass reads 1 MiB and the second stops part way.
        bytes.resize(size + (std::size_t(1) << 20));
        const std::size_t got = file.read_up_to({bytes.data() + size, bytes.size() - size});
        size += got;
        if (size < bytes.size()) break;
    }
    // Trims the unused tail of the last MiB.
    bytes.resize(size);
    return bytes;
}

// Assumes a 3-channel picture: pixel n owns samples 3n to 3n+2.
void put_rgb(Picture& picture, std::size_t pixel, uint8_t red, uint8_t green, uint8_t blue) {
    uint16_t* out = picture.samples.data() + pixel * 3;
    out[0] = red;
    out[1] = green;
    out[2] = blue;
}

bool read_bmp(std::span<const uint8_t> bytes, Picture& picture, std::string& problem) {
    BITMAPFILEHEADER file_header;
    BITMAPINFOHEADER info;
    if (!decode_bitmap_file_header(bytes, file_header) ||
        !decode_bitmap_info_header(bytes.subspan(std::min(bytes.size(), kBitmapFileHeaderSize)),
                                   info))
        return fail(problem, "BMP: the file ends inside its header");
    if (!is_supported_bmp_info_header_size(info.biSize))
        return fail(problem, "BMP: unsupported header size");
    // Besides uncompressed files, only 32-bit files with compression type 3 pass; they are read
    // like uncompressed 32-bit pixels.
    if (info.biCompression != 0 && !(info.biCompression == 3 && info.biBitCount == 32))
        return fail(problem, "BMP: compressed pictures are not supported");
    const int bits = info.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return fail(problem, "BMP: only 1, 4, 8, 24 and 32 bits per pixel are supported");
    // A negative height means rows are stored top first; negating in 64 bits cannot overflow even
    // for the most negative int.
    const int64_t height = info.biHeight < 0 ? -int64_t(info.biHeight) : int64_t(info.biHeight);
    if (!size_accepted(info.biWidth, height))
        return fail(problem, "BMP: the picture is empty or larger than 8191 x 32767");
    picture.kind = PictureKind::Bmp;
    picture.width = info.biWidth;
    picture.height = int(height);
    picture.channels = 3;
    if (!allocate(picture, 0, problem)) return false;
    std::array<RGBQUAD, 256> palette{};
    if (bits <= 8) {
        // A nonzero colour count is capped at 2^bits, e.g. 300 becomes 256 for 8 bits; zero means
        // the full 2^bits. Entries the file does not give stay black, because the palette starts
        // zeroed.
        const uint32_t entries =
            info.biClrUsed != 0 ? std::min<uint32_t>(info.biClrUsed, 1u << bits) : 1u << bits;
        const uint64_t start = bmp_palette_offset(info);
        if (bmp_palette_end(info, entries) > bytes.size())
            return fail(problem, "BMP: the file ends inside its palette");
        for (uint32_t i = 0; i < entries; ++i)
            decode_rgb_quad(bytes.subspan(std::size_t(start) + i * kRgbQuadSize), palette[i]);
    }
    const uint64_t row_bytes = bmp_row_bytes(uint32_t(picture.width), uint32_t(bits));
    // Checks that every row lies inside the file before the loop, so the row pointers below need
    // no further checks.
    if (uint64_t(file_header.bfOffBits) + row_bytes * uint64_t(picture.height) > bytes.size())
        return fail(problem, "BMP: the file ends before its last row");
    for (int file_row = 0; file_row < picture.height; ++file_row) {
        const uint8_t* row =
            bytes.data() + file_header.bfOffBits + std::size_t(row_bytes) * std::size_t(file_row);
        // In a bottom-up file, the first stored row is the last row of the upright picture.
        const int y = info.biHeight < 0 ? file_row : picture.height - 1 - file_row;
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t pixel = std::size_t(y) * std::size_t(picture.width) + std::size_t(x);
            if (bits >= 24) {
                // Uses bits / 8 bytes per pixel (3 or 4), stored blue, green, red, so p[2] is red;
                // a 32-bit pixel's fourth byte is not read.
                const uint8_t* p = row + std::size_t(x) * std::size_t(bits / 8);
                put_rgb(picture, pixel, p[2], p[1], p[0]);
                continue;
            }
            const int per_byte = 8 / bits;
            // The leftmost pixel sits in the high bits: at 4 bits, pixel 5 is the low nibble of
            // byte 2 (shift 0); at 1 bit, pixel 0 is the top bit (shift 7).
            const int shift = (per_byte - 1 - x % per_byte) * bits;
            const RGBQUAD& quad = palette[(row[x / per_byte] >> shift) & ((1 << bits) - 1)];
            put_rgb(picture, pixel, quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
        }
    }
    return true;
}

bool read_targa(std::span<const uint8_t> bytes, Picture& picture, std::string& problem) {
    TARGAFILEHEADER header;
    if (!decode_targa_header(bytes, header))
        return fail(problem, "Targa: the file ends inside its header");
    // Accepts only types from colour-mapped through greyscale, i.e. Types 1, 2 and 3.
    if (header.image_type < kTargaColorMapped || header.image_type > kTargaGreyscale)
        return fail(problem, "Targa: only uncompressed Types 1, 2 and 3 are supported");
    if (!is_supported_targa_pixel_depth(header))
        return fail(problem, "Targa: unsupported pixel depth");
    if (!size_accepted(header.width, header.height))
        return fail(problem, "Targa: the picture is empty or larger than 8191 x 32767");
    // Pixel data and any colour map follow the fixed header and the ID field of id_length bytes.
    std::size_t position = kTargaHeaderSize + header.id_length;
    std::array<TargaColor, 256> map{};
    if (header.color_map_type != 0) {
        if (!is_supported_targa_color_map_entry_size(header.color_map_entry_size))
            return fail(problem, "Targa: unsupported colour map entry size");
        const std::size_t entry = header.color_map_entry_size / 8;
        if (position + entry * header.color_map_length > bytes.size())
            return fail(problem, "Targa: the file ends inside its colour map");
        for (std::size_t k = 0; k < header.color_map_length; ++k) {
            TargaColor colour = decode_targa_color(bytes.subspan(position + k * entry, entry));
            // A 2-byte entry holds 5 bits per channel, widened to 8 bits.
            if (entry == 2)
                colour = {expand_5_to_8_bits(colour.red), expand_5_to_8_bits(colour.green),
                          expand_5_to_8_bits(colour.blue)};
            const std::size_t index = header.color_map_first_entry + k;
            // Entries that fall past index 255 are skipped, since an 8-bit pixel cannot address
            // them; unlisted indices stay black.
            if (index < map.size()) map[index] = colour;
        }
        position += entry * header.color_map_length;
    }
    const std::size_t step = header.pixel_depth / 8;
    if (position + step * header.width * header.height > bytes.size())
        return fail(problem, "Targa: the file ends before its last row");
    picture.kind = PictureKind::Targa;
    picture.width = header.width;
    picture.height = header.height;
    picture.channels = header.image_type == kTargaGreyscale ? 1 : 3;
    if (!allocate(picture, 0, problem)) return false;
    // Descriptor bits choose the row and column order, so the picture always comes out upright and
    // left to right.
    const bool top_down = header.image_descriptor & kTargaTopToBottom;
    const bool right_to_left = header.image_descriptor & kTargaRightToLeft;
    for (int file_row = 0; file_row < picture.height; ++file_row) {
        const int y = top_down ? file_row : picture.height - 1 - file_row;
        for (int file_x = 0; file_x < picture.width; ++file_x) {
            const int x = right_to_left ? picture.width - 1 - file_x : file_x;
            const uint8_t* p = bytes.data() + position +
                               (std::size_t(file_row) * header.width + std::size_t(file_x)) * step;
            const std::size_t pixel = std::size_t(y) * std::size_t(picture.width) + std::size_t(x);
            if (header.image_type == kTargaGreyscale) {
                // Only the first byte of a greyscale pixel is used as its level.
                picture.samples[pixel] = p[0];
                continue;
            }
            TargaColor colour =
                header.image_type == kTargaColorMapped ? map[p[0]] : decode_targa_color({p, step});
            if (header.image_type == kTargaTrueColor && step == 2)
                colour = {expand_5_to_8_bits(colour.red), expand_5_to_8_bits(colour.green),
                          expand_5_to_8_bits(colour.blue)};
            put_rgb(picture, pixel, colour.red, colour.green, colour.blue);
        }
    }
    return true;
}

}  // namespace

bool read_picture_from(FileHandle& file, Picture& picture, std::string& problem) {
    // Resets the picture first, so a failed read leaves no samples or transparency map from an
    // earlier call.
    picture = Picture{};
    SourceStream stream;
    stream.file = &file;
    // The first bytes are kept in the stream, so a PNG or JPEG decoder reads them before
    // continuing from the file.
    stream.first_size = file.read_up_to(stream.first);
    const std::span<const uint8_t> first(stream.first.data(), stream.first_size);
    if (starts_like_png(first)) return read_decoded(stream, true, picture, problem);
    if (starts_like_jpeg(first)) return read_decoded(stream, false, picture, problem);
    // When the first read succeeded, content recognized as a known non-picture kind is refused
    // with its own message rather than being read as a Targa.
    if (const ForeignKind kind = file.error() == 0 ? foreign_kind(first) : ForeignKind::None;
        kind != ForeignKind::None)
        return fail(problem, foreign_kind_message("picture", kind));
    const std::vector<uint8_t> bytes = read_rest(file, first);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return read_bmp(bytes, picture, problem);
    // Targa has no signature, so anything not recognized above is tried as a Targa and fails on
    // its header checks.
    return read_targa(bytes, picture, problem);
}

bool read_picture(std::string_view path, Picture& picture, std::string& problem) {
    // Standard input is read through a duplicate of descriptor 0, giving the handle a descriptor
    // of its own.
    FileHandle file = path == "-" ? FileHandle(::dup(0)) : open_for_reading(path);
    if (!file.is_open()) return fail(problem, "cannot open " + std::string(path));
    return read_picture_from(file, picture, problem);
}

void picture_depth_row(const Picture& picture, int y, const Settings& settings,
                       std::span<uint16_t> depth) {
    // A row outside the picture or a buffer shorter than one row leaves `depth` unchanged.
    if (y < 0 || y >= picture.height || depth.size() < std::size_t(picture.width)) return;
    const int channel = picture.channels == 1
                            ? 0
                            : std::clamp<int>(settings.depth_channel, kChannelRed, kChannelBlue);
    // 8-bit samples are scaled by 257, so 200 becomes 51400, and inverting that gives 14135;
    // 16-bit samples are used as they are.
    const uint32_t scale = picture.bits == 16 ? 1 : 257;
    for (int x = 0; x < picture.width; ++x) {
        const std::size_t pixel = std::size_t(y) * std::size_t(picture.width) + std::size_t(x);
        uint32_t value = uint32_t(picture.sample(x, y, channel)) * scale;
        if (settings.invert_depth) value = 65535 - value;
        // Applied after inversion, so a transparent pixel is always depth 0 whether or not the
        // depth is inverted.
        if (!picture.transparent.empty() && picture.transparent[pixel]) value = 0;
        depth[std::size_t(x)] = uint16_t(value);
    }
}

}  // namespace engine
