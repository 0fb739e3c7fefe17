// The Dual-Image background: header checks for BMP and Targa, and one row per output line.
#include "engine/background_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/background_reader_internal.h"
#include "engine/file_kinds.h"
#include "engine/image_checks.h"

namespace engine {

namespace {

std::string format_number_message(const char* text, int number) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, text, number);
    return buffer;
}

// A Targa colour with 8-bit components: 5-bit components of 16-bit values are widened.
TargaColor decode_8_bit_color(std::span<const uint8_t> bytes) {
    // Only 2-byte entries, which are 16-bit colours, are widened; 3- and 4-byte colours already
    // have 8-bit components and are returned as decoded.
    const TargaColor color = decode_targa_color(bytes);
    if (bytes.size() != 2) return color;
    return {expand_5_to_8_bits(color.red), expand_5_to_8_bits(color.green),
            expand_5_to_8_bits(color.blue)};
}

// Shared by check_file_holds_rows and by the BMP reader's refusal of a height too large for an
// int.
constexpr std::string_view kTooShortMessage =
    "Background file is shorter than its width and height require";

// Every row must be in the file: rows are read out of order, so a short file is refused now.
bool check_file_holds_rows(Host& host, FileHandle& file, const BackgroundImage& background) {
    // An unknown size (an empty optional) is refused too. Example: first_row_offset 1078,
    // file_row_bytes 100 and height 50 need 1078 + 5000 = 6078 bytes.
    const std::optional<uint64_t> size = file.size();
    const uint64_t needed =
        background.first_row_offset + background.file_row_bytes * uint64_t(background.height);
    if (size && *size >= needed) return true;
    show_background_error(host, kTooShortMessage);
    return false;
}

bool read_bmp_background_header(Host& host, FileHandle& file,
                                std::span<const uint8_t> file_header_bytes,
                                BackgroundImage& background) {
    // The file header comes from the bytes read_background_header has already read, so the info
    // header is read from where that read left off.
    BITMAPFILEHEADER file_header;
    decode_bitmap_file_header(file_header_bytes, file_header);
    std::array<uint8_t, kBitmapInfoHeaderSize> info_bytes{};
    BITMAPINFOHEADER info;
    if (!file.read_exact(info_bytes) || !decode_bitmap_info_header(info_bytes, info)) {
        show_background_error(host, "Unable to read background BITMAPINFOHEADER");
        return false;
    }
    if (!is_supported_bmp_info_header_size(info.biSize)) {
        show_background_error(host, "Background file has an unsupported BITMAPINFOHEADER size");
        return false;
    }
    if (!check_background_width(host, info.biWidth)) return false;
    // A negative height marks rows stored top to bottom; rows are still taken in file order.
    const int64_t height = info.biHeight < 0 ? -int64_t(info.biHeight) : int64_t(info.biHeight);
    if (height == 0) {
        show_background_error(host, "Background image has no pixels (height 0)");
        return false;
    }
    if (height > INT32_MAX) {  // 2^31 rows: no file holds them
        show_background_error(host, kTooShortMessage);
        return false;
    }
    const int bits = info.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8) {
        show_background_error(host, "Background file must be a 2-, 16- or 256-color BMP");
        return false;
    }
    if (info.biCompression != 0) {
        show_background_error(host, "Background file must be uncompressed");
        return false;
    }
    // 2, 16 or 256 entries for 1, 4 or 8 bits. A biClrUsed of 0 means the full palette; that is
    // the choice made when palette_entries is set.
    const uint32_t full_palette = 1u << bits;
    if (info.biClrUsed > full_palette) {
        show_background_error(
            host,
            format_number_message("Background palette has more than %d colors", int(full_palette)));
        return false;
    }
    background.width = info.biWidth;
    background.height = int(height);
    background.bits_per_pixel = bits;
    background.palette_entries = int(info.biClrUsed != 0 ? info.biClrUsed : full_palette);

    // The buffer is sized for the largest palette, and only palette_entries * 4 bytes of it are
    // read. Palette entries past those keep the black that read_background_header filled in.
    std::array<uint8_t, kMaxBackgroundPaletteEntries * kRgbQuadSize> palette_bytes{};
    const std::span<uint8_t> palette =
        std::span(palette_bytes).first(std::size_t(background.palette_entries) * kRgbQuadSize);
    if (!file.seek(bmp_palette_offset(info)) || !file.read_exact(palette)) {
        show_background_error(host, "Unable to read background palette");
        return false;
    }
    for (int i = 0; i < background.palette_entries; ++i) {
        decode_rgb_quad(palette.subspan(std::size_t(i) * kRgbQuadSize), background.palette[i]);
        background.palette[i].rgbReserved = 0;
    }
    // Rows are later read at bfOffBits, so an offset before the palette's end would read header or
    // palette bytes as pixels.
    if (file_header.bfOffBits < bmp_palette_end(info, uint32_t(background.palette_entries))) {
        show_background_error(host, "Background file's pixel data offset lies inside its header");
        return false;
    }
    background.first_row_offset = file_header.bfOffBits;
    background.file_row_bytes = bmp_row_bytes(uint32_t(background.width), uint32_t(bits));
    return true;
}

bool read_background_color_map(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                               BackgroundImage& background) {
    const TARGAFILEHEADER& header = background.targa_header;
    if (header.color_map_type != 1) {
        show_background_error(host, "Targa Type 1 background has no color map");
        return false;
    }
    // The colour map is stored in the 256-entry palette array, so a longer map cannot fit.
    if (header.color_map_length > kMaxBackgroundPaletteEntries) {
        show_background_error(host, "Can't handle more than 256 colors.");
        return false;
    }
    const uint8_t bits = header.color_map_entry_size;
    if (!is_supported_targa_color_map_entry_size(bits)) {
        show_background_error(
            host, format_number_message("Targa background color map entries of %d bits are not "
                                        "supported",
                                        bits));
        return false;
    }
    // Entries take 2, 3 or 4 bytes. image_line must hold color_map_length * entry_bytes bytes, for
    // example 256 * 4 = 1024 bytes for 32-bit entries.
    const std::size_t entry_bytes = bits / 8;
    // The map is read right where the ID field ended, which follows the Targa layout in file
    // order.
    const std::span<uint8_t> map = image_line.first(header.color_map_length * entry_bytes);
    if (!file.read_exact(map)) {
        show_background_error(host, "Unable to read background Palette data");
        return false;
    }
    background.palette_entries = header.color_map_length;
    for (std::size_t k = 0; k < header.color_map_length; ++k) {
        const TargaColor color = decode_8_bit_color(map.subspan(k * entry_bytes, entry_bytes));
        // Stored in RGBQUAD order (blue, green, red, reserved 0), the same order the BMP palette
        // uses.
        background.palette[k] = {color.blue, color.green, color.red, 0};
    }
    return true;
}

bool read_targa_background_header(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                                  BackgroundImage& background) {
    std::array<uint8_t, kTargaHeaderSize> bytes{};
    TARGAFILEHEADER& header = background.targa_header;
    // Targa has no signature. This reader handles any file that is not BMP, PNG or JPEG, and it
    // re-reads the header from offset 0.
    if (!file.seek(0) || !file.read_exact(bytes) || !decode_targa_header(bytes, header)) {
        show_background_error(host, "Unable to read background TARGAFILEHEADER");
        return false;
    }
    if (header.image_type < kTargaColorMapped || header.image_type > kTargaGreyscale) {
        show_background_error(host, "Targa Background file must be Type 1, 2 or 3");
        return false;
    }
    if (!check_background_width(host, header.width)) return false;
    if (header.height == 0) {
        show_background_error(host, "Background image has no pixels (height 0)");
        return false;
    }
    // The Image ID field is not used. It is only read past, using image_line as scratch.
    if (header.id_length != 0 && !file.read_exact(image_line.first(header.id_length))) {
        show_background_error(host, "Unable to read background Image ID Field");
        return false;
    }
    // Types 2 and 3 must carry no colour map, so palette_entries stays 0 and adds nothing to
    // first_row_offset below.
    if (header.image_type != kTargaColorMapped) {
        if (header.color_map_type != 0) {
            show_background_error(host, "Can only handle Type 1 color mapping.");
            return false;
        }
    } else if (!read_background_color_map(host, file, image_line, background)) {
        return false;
    }
    const int depth = header.pixel_depth;
    if (!is_supported_targa_pixel_depth(header)) {
        show_background_error(
            host, format_number_message("Targa background pixel depth of %d bits is not supported "
                                        "(8 for Types 1 and 3; 16, 24 or 32 for Type 2)",
                                        depth));
        return false;
    }
    background.width = header.width;
    background.height = header.height;
    background.bits_per_pixel = depth;
    // Example: an ID length of 0 and a colour map of 256 entries of 24 bits put row 0 at
    // kTargaHeaderSize + 768.
    background.first_row_offset =
        kTargaHeaderSize + header.id_length +
        uint64_t(background.palette_entries) * (header.color_map_entry_size / 8);
    // Targa rows have no padding. A 24-bit image 100 pixels wide has rows of 300 bytes.
    background.file_row_bytes = uint64_t(depth / 8) * header.width;
    return true;
}

void decode_bmp_row(std::span<const uint8_t> in, const BackgroundImage& background,
                    std::span<uint32_t> row) {
    const int width = background.width;
    if (background.bits_per_pixel == 1) {
        // The most significant bit comes first. Example: x = 10 reads byte 1 shifted right by 7 -
        // 2 = 5.
        for (int x = 0; x < width; ++x)
            row[std::size_t(x)] = (in[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1;
    } else if (background.bits_per_pixel == 4) {
        for (int x = 0; x < width; ++x) {
            const uint8_t byte = in[std::size_t(x) >> 1];
            // The high nibble is the even column and the low nibble the odd one. Example: byte
            // 0x3A gives 3 for x = 0 and 10 for x = 1.
            row[std::size_t(x)] = (x & 1) ? (byte & 0x0F) : (byte >> 4);
        }
    } else {
        for (int x = 0; x < width; ++x) row[std::size_t(x)] = in[std::size_t(x)];
    }
}

void decode_targa_row(std::span<const uint8_t> in, const BackgroundImage& background,
                      std::span<uint32_t> row) {
    // For 8-bit pixels (Types 1 and 3) each byte is the palette index or grey level as it stands.
    const std::size_t width = std::size_t(background.width);
    if (background.bits_per_pixel == 8) {
        for (std::size_t x = 0; x < width; ++x) row[x] = in[x];
        return;
    }
    const std::size_t step = std::size_t(background.bits_per_pixel / 8);
    for (std::size_t x = 0; x < width; ++x) {
        // Each pixel takes step bytes (2, 3 or 4). Its colour is widened to 8-bit components where
        // needed, then packed as 0xRRGGBB.
        const TargaColor c = decode_8_bit_color(in.subspan(x * step, step));
        row[x] = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
    }
}

// 0xRRGGBB, grey level or palette index of each pixel of a decoded picture's row.
void copy_decoded_row(const BackgroundImage& background, uint64_t row_index,
                      std::span<uint32_t> row) {
    const std::size_t width = std::size_t(background.width);
    // Decoded pictures are stored top to bottom with no padding, so row r starts r *
    // file_row_bytes bytes in.
    const uint8_t* in = background.pixels.get() + row_index * background.file_row_bytes;
    if (background.bits_per_pixel == 8) {
        for (std::size_t x = 0; x < width; ++x) row[x] = in[x];
        return;
    }
    // Three bytes per pixel in red, green, blue order are packed into 0xRRGGBB.
    for (std::size_t x = 0; x < width; ++x, in += 3)
        row[x] = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
}

}  // namespace

void show_background_error(Host& host, std::string_view text) {
    // Every failure message in the background readers goes through here, so they all share one
    // caption and icon.
    host.message_box(text, kBackgroundErrorCaption, MessageIcon::Stop);
}

bool check_background_width(Host& host, int64_t width) {
    // Both bounds are inclusive: 10 and 3000 pass, while 9 and 3001 are refused.
    if (width >= kMinBackgroundWidth && width <= kMaxBackgroundWidth) return true;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Background width must be between %d and %d",
                  kMinBackgroundWidth, kMaxBackgroundWidth);
    show_background_error(host, buffer);
    return false;
}

bool open_background(Host& host, FileHandle& file, std::string_view path) {
    // The handle is replaced whatever it held before.
    file = open_for_reading(path);
    if (file.is_open()) return true;
    show_background_error(host, "Unable to open background file");
    return false;
}

bool read_background_header(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                            BackgroundImage& background) {
    // Every field is reset so a failed read leaves nothing from an earlier background. Clearing
    // pixels makes rows come from the file unless the PNG or JPEG reader sets it again.
    background.format = BackgroundFormat::Bmp;
    background.width = background.height = background.bits_per_pixel = 0;
    background.targa_header = TARGAFILEHEADER{};
    background.palette_entries = 0;
    background.palette.fill(RGBQUAD{});
    background.pixels.reset();
    std::array<uint8_t, kBitmapFileHeaderSize> first{};
    // If the seek fails, got is 0 and the short-read check below refuses the file.
    const std::size_t got = file.seek(0) ? file.read_up_to(first) : 0;
    // Other known kinds are looked for before the length check, so they get their own message
    // rather than a header error.
    const ForeignKind kind = job_foreign_kind(file, {first.data(), got});
    if (kind != ForeignKind::None) {
        show_background_error(host, foreign_kind_message("background", kind));
        return false;
    }
    // A file of any kind, Targa included, needs at least kBitmapFileHeaderSize bytes to get past
    // this point.
    if (got < first.size()) {
        show_background_error(host, "Unable to read background BITMAPFILEHEADER");
        return false;
    }
    // The stream carries the bytes already read, so the decoder sees the file from its first byte.
    if (starts_like_png(first) || starts_like_jpeg(first)) {
        SourceStream stream;
        stream.file = &file;
        stream.first = first;
        stream.first_size = first.size();
        // These return without check_file_holds_rows because the whole picture is decoded into
        // memory.
        return starts_like_png(first) ? read_png_background(host, stream, background)
                                      : read_jpeg_background(host, stream, background);
    }
    bool ok;
    // Only the two bytes "BM" pick BMP; anything else is tried as Targa.
    if (first[0] == 'B' && first[1] == 'M') {
        ok = read_bmp_background_header(host, file, first, background);
    } else {
        background.format = BackgroundFormat::Targa;
        ok = read_targa_background_header(host, file, image_line, background);
    }
    return ok && check_file_holds_rows(host, file, background);
}

bool read_background_row(Host& host, FileHandle& file, int line_index,
                         std::span<uint8_t> image_line, const BackgroundImage& background,
                         std::span<uint32_t> row) {
    const std::size_t row_bytes = std::size_t(background.file_row_bytes);
    // A height of 0 means no header was read successfully. The scratch buffer must hold one file
    // row, and row must have room for every column.
    if (background.height <= 0 || line_index < 0 || row_bytes > image_line.size() ||
        row.size() < std::size_t(std::max(background.width, 0))) {
        show_background_error(host, "Unable to read background image line");
        return false;
    }
    const uint64_t row_index = uint64_t(line_index % background.height);
    // A decoded PNG or JPEG picture is copied from memory and the file is not read.
    if (background.pixels) {
        copy_decoded_row(background, row_index, row);
        return true;
    }
    const std::span<uint8_t> raw = image_line.first(row_bytes);
    // Example: first_row_offset 1078 and rows of 100 bytes put row 20 at 1078 + 2000 = 3078.
    // Reading at an offset leaves no shared file position between callers.
    if (!file.read_exact_at(background.first_row_offset + row_index * row_bytes, raw)) {
        show_background_error(host, "Unable to read background image line");
        return false;
    }
    if (background.format == BackgroundFormat::Bmp)
        decode_bmp_row(raw, background, row);
    else
        decode_targa_row(raw, background, row);
    return true;
}

}  // namespace engine
