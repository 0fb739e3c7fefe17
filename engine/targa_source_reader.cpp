// The Targa source (Types 1, 2, 3): header checks, colour map, rows to depth lines.
#include <algorithm>

#include "engine/image_checks.h"
#include "engine/source_reader_internal.h"

namespace engine {

namespace {

// `text` must hold one %d, which takes `bits`. snprintf always ends the result, so a longer text
// is cut rather than overrun.
std::string format_bits_message(const char* text, int bits) {
    char buffer[128];  // the longest message with a 3-digit number fits
    std::snprintf(buffer, sizeof buffer, text, bits);
    return buffer;
}

// Reads the Type 1 colour map into the source colour map as red, green, blue; pixel value k
// always means entry k, whatever the header's first-entry field says.
bool read_source_color_map(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                           SourceImage& source) {
    const TARGAFILEHEADER& header = source.targa_header;
    // The length is checked before anything is read: it bounds both the bytes taken into
    // image_line and the index k into color_map's 256 entries.
    if (header.color_map_length > kMaxSourceColorMapEntries) {
        show_source_error(host, "Can't handle more than 256 colors.");
        return false;
    }
    if (header.color_map_type != 1) {
        show_source_error(host, "Targa Type 1 source has no color map");
        return false;
    }
    if (!is_supported_targa_color_map_entry_size(header.color_map_entry_size)) {
        show_source_error(
            host, format_bits_message("Targa source color map entries of %d bits are not supported",
                                      header.color_map_entry_size));
        return false;
    }
    // Entries are stored in whole bytes, so 24-bit entries take 3 bytes each and a 16-entry map
    // reads 48 bytes.
    const std::size_t entry_bytes = header.color_map_entry_size / 8;
    const std::span<uint8_t> map = image_line.first(header.color_map_length * entry_bytes);
    // The map follows the image ID in the file, so this read continues where the ID read left off.
    if (!file.read_exact(map)) {
        show_source_error(host, "Unable to read source Palette data");
        return false;
    }
    // Entries past color_map_length keep the zeros from the reset in read_source_header.
    for (std::size_t k = 0; k < header.color_map_length; ++k) {
        const TargaColor color = decode_targa_color(map.subspan(k * entry_bytes, entry_bytes));
        source.color_map[k] = {color.red, color.green, color.blue};
    }
    return true;
}

}  // namespace

bool read_targa_source_header(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                              SourceImage& source) {
    std::array<uint8_t, kTargaHeaderSize> bytes{};
    TARGAFILEHEADER& header = source.targa_header;
    // The reader seeks back to 0 and reads the header again, because the caller has already
    // consumed the kind bytes. A piped source is by now the seekable temporary copy.
    if (!file.seek(0) || !file.read_exact(bytes) || !decode_targa_header(bytes, header)) {
        show_source_error(host, "Unable to read source TARGAFILEHEADER");
        return false;
    }
    if (header.width > kMaxImageWidth || header.height > kMaxImageHeight) {
        show_source_error(host,
                          format_too_large("Image too large...\nMax Width = %d\nMax Height = %d"));
        return false;
    }
    if (header.width == 0 || header.height == 0) {
        show_source_error(host, kNoPixelsMessage);
        return false;
    }
    // The size is stored only after both the too-large and the zero checks have passed.
    source.width = header.width;
    source.height = header.height;
    // The type is checked before the image ID and colour map are read, because what follows the ID
    // depends on it.
    if (header.image_type < kTargaColorMapped || header.image_type > kTargaGreyscale) {
        show_source_error(host, "Targa Source file must be Type 1, 2 or 3");
        return false;
    }
    // The image ID is read only to move past it, into scratch that the colour map then overwrites.
    if (header.id_length != 0 && !file.read_exact(image_line.first(header.id_length))) {
        show_source_error(host, "Unable to read Image ID Field");
        return false;
    }
    if (header.image_type != kTargaColorMapped) {
        // Types 2 and 3 must carry no map, because its bytes would lie between the ID and the
        // pixels and nothing here skips them.
        if (header.color_map_type != 0) {
            show_source_error(host, "Can only handle Type 1 color mapping.");
            return false;
        }
    } else if (!read_source_color_map(host, file, image_line, source)) {
        return false;
    }
    if (!is_supported_targa_pixel_depth(header)) {
        show_source_error(
            host, format_bits_message("Targa source pixel depth of %d bits is not supported "
                                      "(8 for Types 1 and 3; 16, 24 or 32 for Type 2)",
                                      header.pixel_depth));
        return false;
    }
    // Rows are unpadded: bytes per pixel times width, so 24 bits at width 640 give 1920 bytes. The
    // file is left at the first row.
    source.file_row_bytes = uint64_t(header.pixel_depth / 8) * header.width;
    return true;
}

void decode_targa_source_row(const SourceImage& source, const Settings& settings,
                             std::span<const uint8_t> row, std::span<int16_t> overlay) {
    const std::size_t width = std::size_t(source.width);
    const int lead_in = source_lead_in(settings);
    const uint8_t* in = row.data();
    int16_t* out = overlay.data() + lead_in;
    // Clamping keeps an out-of-range depth_channel within the three colour components, so it never
    // indexes past a colour.
    const int channel = std::clamp<int>(settings.depth_channel, kChannelRed, kChannelBlue);
    const TARGAFILEHEADER& header = source.targa_header;
    if (header.image_type == kTargaColorMapped) {
        // The pixel byte, 0..255, indexes the 256-entry map, and the chosen component is the
        // depth.
        for (std::size_t x = 0; x < width; ++x) out[x] = source.color_map[in[x]][channel];
    } else if (header.image_type == kTargaGreyscale) {
        for (std::size_t x = 0; x < width; ++x) out[x] = in[x];
    } else if (header.pixel_depth == 16) {
        for (std::size_t x = 0; x < width; ++x) {
            const TargaColor color = decode_targa16(in[2 * x], in[2 * x + 1]);
            out[x] = channel == kChannelRed     ? color.red
                     : channel == kChannelGreen ? color.green
                                                : color.blue;
        }
    } else {
        // 24-bit (blue, green, red) and 32-bit (blue, green, red, attribute) pixels.
        const std::size_t step = header.pixel_depth / 8;
        // The offset counts back from blue, which comes first in each pixel, so blue reads byte 0
        // of the pixel.
        const std::size_t offset = std::size_t(kChannelBlue - channel);
        for (std::size_t x = 0; x < width; ++x) out[x] = in[x * step + offset];
    }
    // Inversion follows every type's decode alike, so level 40 becomes 215 whatever the type.
    if (settings.invert_depth)
        for (std::size_t x = 0; x < width; ++x) out[x] = int16_t(255 - out[x]);
    // The lead-in and trailing positions are filled last, from the already inverted values.
    finish_depth_line(source, lead_in, overlay);
}

}  // namespace engine
