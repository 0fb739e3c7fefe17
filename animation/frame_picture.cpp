// Reading a frame's BMP or Targa bytes back into pixels. The bytes come from this program's own
// writers, but every size is still checked before it is used.
#include "animation/frame_picture.h"

#include <algorithm>

#include "engine/image_records.h"

namespace animation {
namespace {

using engine::ByteReader;

// Width and height must be 1 to 65535, so products such as width × height × 3 fit easily in 64
// bits.
bool sizes_fit(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= 65535 && height <= 65535;
}

void allocate_pixels(FramePicture& picture, int bytes_per_pixel) {
    picture.pixels.assign(std::size_t(picture.width) * std::size_t(picture.height) * bytes_per_pixel, 0);
}

bool decode_bmp(std::span<const uint8_t> file, FramePicture& picture) {
    engine::BITMAPFILEHEADER file_header;
    engine::BITMAPINFOHEADER info;
    if (!engine::decode_bitmap_file_header(file, file_header) ||
        !engine::decode_bitmap_info_header(file.subspan(std::min(file.size(), engine::kBitmapFileHeaderSize)), info))
        return false;
    const int bits = info.biBitCount;
    // A negative biHeight marks rows stored top to bottom; its magnitude is the height, taken in
    // 64 bits so that negating it cannot overflow.
    const int64_t height = info.biHeight < 0 ? -int64_t(info.biHeight) : info.biHeight;
    if ((bits != 1 && bits != 4 && bits != 8) || info.biCompression != 0 || !sizes_fit(info.biWidth, height))
        return false;
    picture.width = info.biWidth;
    picture.height = int(height);
    // A biClrUsed of 0 means the full palette for the depth, and a larger count is cut down to
    // that. Example: 4 bits with biClrUsed 0 give 16 colours; biClrUsed 300 at 8 bits gives 256.
    const std::size_t colors = info.biClrUsed ? std::min<std::size_t>(info.biClrUsed, 1u << bits) : 1u << bits;
    const std::size_t palette_at = engine::kBitmapFileHeaderSize + info.biSize;
    const uint64_t row_bytes = engine::bmp_row_bytes(uint32_t(picture.width), uint32_t(bits));
    // Dividing instead of multiplying row_bytes by the height keeps the bounds check from
    // overflowing. The palette and every row must lie inside the file.
    if (palette_at + colors * engine::kRgbQuadSize > file.size() || file_header.bfOffBits > file.size() ||
        (file.size() - file_header.bfOffBits) / row_bytes < uint64_t(picture.height))
        return false;
    // The palette always has 1 << bits entries, so any index a pixel can hold is valid even when
    // the file lists fewer colours.
    picture.palette.assign(std::size_t(1) << bits, Rgb{0, 0, 0});
    for (std::size_t i = 0; i < colors; ++i) {
        const uint8_t* quad = file.data() + palette_at + i * engine::kRgbQuadSize;
        // Palette entries are stored blue, green, red, then a fourth byte that is skipped.
        picture.palette[i] = {quad[2], quad[1], quad[0]};
    }
    allocate_pixels(picture, 1);
    const int mask = (1 << bits) - 1;
    for (int y = 0; y < picture.height; ++y) {
        const int file_row = info.biHeight < 0 ? y : picture.height - 1 - y;  // stored bottom to top
        const uint8_t* row = file.data() + file_header.bfOffBits + uint64_t(file_row) * row_bytes;
        uint8_t* out = picture.pixels.data() + std::size_t(y) * std::size_t(picture.width);
        for (int x = 0; x < picture.width; ++x) {
            const int bit = x * bits;
            // Pixels are packed from the high bits of each byte. Example: 4 bits at x = 3 reads
            // byte 1 shifted right by 0, its low nibble; 1 bit at x = 0 reads bit 7 of byte 0.
            out[x] = uint8_t((row[bit / 8] >> (8 - bits - bit % 8)) & mask);
        }
    }
    return true;
}

bool decode_targa(std::span<const uint8_t> file, FramePicture& picture) {
    engine::TARGAFILEHEADER header;
    if (!engine::decode_targa_header(file, header) || !sizes_fit(header.width, header.height)) return false;
    const int type = header.image_type;
    const int pixel_bytes = header.pixel_depth / 8;
    const bool mapped = type == engine::kTargaColorMapped;
    // Accepted: 8-bit colour-mapped with a map present, 24- or 32-bit true colour, or 8-bit grey;
    // any other type or depth is refused.
    if (!(mapped && header.pixel_depth == 8 && header.color_map_type == 1) &&
        !(type == engine::kTargaTrueColor && (pixel_bytes == 3 || pixel_bytes == 4)) &&
        !(type == engine::kTargaGreyscale && header.pixel_depth == 8))
        return false;
    picture.width = header.width;
    picture.height = header.height;
    std::size_t at = engine::kTargaHeaderSize + header.id_length;
    // Map entries round bits up to whole bytes: 15 or 16 bits take 2 bytes, 24 take 3, 32 take 4.
    const std::size_t entry_bytes = (header.color_map_entry_size + 7u) / 8u;
    const std::size_t map_bytes = header.color_map_type == 1 ? entry_bytes * header.color_map_length : 0;
    const uint64_t row_bytes = uint64_t(picture.width) * uint64_t(pixel_bytes);
    if (at + map_bytes > file.size() || (file.size() - at - map_bytes) / row_bytes < uint64_t(picture.height))
        return false;
    picture.palette.clear();
    if (mapped) {
        if (entry_bytes < 2 || entry_bytes > 4) return false;
        picture.palette.assign(kMaxPaletteColors, Rgb{0, 0, 0});
        for (std::size_t i = 0; i < header.color_map_length; ++i) {
            const std::size_t index = header.color_map_first_entry + i;
            const engine::TargaColor c = engine::decode_targa_color(file.subspan(at + i * entry_bytes, entry_bytes));
            // Entries past index 255 are dropped, since an 8-bit pixel cannot name them.
            if (index >= picture.palette.size()) break;
            // Two-byte entries hold 5 bits per channel, which are widened to 8.
            picture.palette[index] = entry_bytes == 2 ? Rgb{engine::expand_5_to_8_bits(c.red),
                                                            engine::expand_5_to_8_bits(c.green),
                                                            engine::expand_5_to_8_bits(c.blue)}
                                                      : Rgb{c.red, c.green, c.blue};
        }
    } else if (type == engine::kTargaGreyscale) {
        // Grey pixels become indices into a ramp where level n is (n, n, n), so they take the
        // palette path.
        for (int level = 0; level < kMaxPaletteColors; ++level)
            picture.palette.push_back({uint8_t(level), uint8_t(level), uint8_t(level)});
    }
    at += map_bytes;
    // Only true-colour Targas leave the palette empty, and only they get three bytes per pixel.
    const bool true_color = picture.palette.empty();
    allocate_pixels(picture, true_color ? 3 : 1);
    // The descriptor bits say whether rows start at the top and pixels at the right; both are
    // undone, so pixels come out upright and left to right.
    const bool top_first = header.image_descriptor & engine::kTargaTopToBottom;
    const bool right_first = header.image_descriptor & engine::kTargaRightToLeft;
    for (int y = 0; y < picture.height; ++y) {
        const int file_row = top_first ? y : picture.height - 1 - y;
        const uint8_t* row = file.data() + at + uint64_t(file_row) * row_bytes;
        for (int x = 0; x < picture.width; ++x) {
            // Stepping by pixel_bytes passes over the fourth byte of 32-bit pixels, which is never
            // read.
            const uint8_t* pixel = row + std::size_t(right_first ? picture.width - 1 - x : x) * pixel_bytes;
            const std::size_t out = std::size_t(y) * std::size_t(picture.width) + std::size_t(x);
            if (!true_color) {
                picture.pixels[out] = pixel[0];
            } else {
                picture.pixels[3 * out] = pixel[2];  // stored blue, green, red
                picture.pixels[3 * out + 1] = pixel[1];
                picture.pixels[3 * out + 2] = pixel[0];
            }
        }
    }
    return true;
}

}  // namespace

bool decode_frame_picture(std::span<const uint8_t> file, FramePicture& picture) {
    // A file starting with 'BM' is read as a BMP; anything else is tried as a Targa, whose header
    // has no such mark.
    if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return decode_bmp(file, picture);
    return decode_targa(file, picture);
}

void picture_rgb(const FramePicture& picture, std::span<uint8_t> rgb) {
    const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
    if (picture.palette.empty()) {
        // True-colour pixels are already red, green, blue; the copy stops at rgb's end when rgb is
        // shorter.
        std::copy_n(picture.pixels.begin(), std::min(rgb.size(), pixels * 3), rgb.begin());
        return;
    }
    for (std::size_t i = 0; i < pixels && 3 * i + 2 < rgb.size(); ++i) {
        // Indices past the end of the palette are clamped to its last colour.
        const Rgb& color = picture.palette[std::min<std::size_t>(picture.pixels[i], picture.palette.size() - 1)];
        std::copy(color.begin(), color.end(), rgb.begin() + std::ptrdiff_t(3 * i));
    }
}

}  // namespace animation
