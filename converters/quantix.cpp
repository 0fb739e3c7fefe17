/*
 * Converts a Targa to a BMP in stages: parse the optional bmp_type, read and check the Targa
 * header, create the output, gather the input's colours into an InputPalette, write the BMP
 * headers and palette, then convert one line at a time. The InputPalette is filled once by
 * read_input_palette. write_bmp_front copies it for a 256-colour output, and convert_targa_line
 * takes each entry's red for a 16-colour output from a Type 1 input. BMP rows are stored bottom
 * first, so a top-first Targa has each row sought to its place. Failures return before
 * close_conversion_files, leaving the named output as it was.
 */
#include "converters/quantix.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "converters/console_text.h"
#include "converters/converter_files.h"
#include "converters/record_io.h"

namespace converters {

namespace {

// Only 24-bit map entries and 24-bit or 8-bit pixels are accepted.
constexpr uint8_t kMapEntryBits = 24;
constexpr uint8_t kTrueColorPixelDepth = 24;
constexpr uint8_t kIndexPixelDepth = 8;

// Palette of the 16-colour output, (red, green, blue) by index: tervix reads colour i as depth
// level 16 × i.
constexpr std::array<std::array<uint8_t, 3>, kQuantixColors16> kDepthColors = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {128, 128, 128},
    {192, 192, 192},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

constexpr ConverterProgram kQuantix = {
    "QUANTIX Image converter",
    "\nQUANTIX Converts either a Type 1, 2 or 3 Targa format image"
    "\nto either a 16 or 256 color BMP image compatible with TERVIX."
    "\nUsage:"
    "\n  %s input_tga output_bmp [bmp_type]"
    "\nwhere:"
    "\n 'input_tga' is a Type 1, 2 or 3 Targa format image,"
    "\n 'output_bmp' is the BMP file to be created."
    "\n 'bmp_type' is either 16 or 256 (default 256)."
    "\n   'bmp_type' sould be set to 16 if the image is to be used"
    "\n   as a Source File."
    "\n",
    "quantix", 2, 3};

// The header's requirements, in the order of the header's fields.
HeaderCheck check_header(const engine::TARGAFILEHEADER& header) {
    const uint8_t type = header.image_type;
    if (type != engine::kTargaColorMapped && type != engine::kTargaTrueColor &&
        type != engine::kTargaGreyscale) {
        std::printf("\nERROR: Expecting Type 1, 2 or 3 Targa file!\n");
        return HeaderCheck::Refused;
    }
    // read_input_palette reads each map entry as exactly 3 bytes, so Type 1 must use 24-bit
    // entries.
    if (type == engine::kTargaColorMapped && header.color_map_entry_size != kMapEntryBits) {
        std::printf("\nERROR: Expecting 24-bit wide color map entries!\n");
        return HeaderCheck::RefusedWithUsage;
    }
    if (type == engine::kTargaTrueColor && header.pixel_depth != kTrueColorPixelDepth) {
        std::printf("\nERROR: Expecting 24-bit pixel!\n");
        return HeaderCheck::RefusedWithUsage;
    }
    // Types 1 and 3 both need 8-bit pixels, because convert_lines reads one byte per pixel for
    // them.
    if (type != engine::kTargaTrueColor && header.pixel_depth != kIndexPixelDepth) {
        std::printf("\nERROR: Expecting 8-bit pixel!\n");
        return HeaderCheck::RefusedWithUsage;
    }
    return HeaderCheck::Accepted;
}

// Reads what lies between the header and the first line: the image ID field and the colour map.
// A Type 1 map fills the palette from its first entry index; a map on another type is skipped.
bool read_input_palette(ConversionFiles& files, const engine::TARGAFILEHEADER& header,
                        InputPalette& palette) {
    // The image ID field comes right after the header, ahead of any colour map.
    if (!skip_input(files, header.id_length, "the image ID field")) return false;
    if (header.image_type != engine::kTargaColorMapped) {
        // A Type 2 or 3 input has no colours of its own: each pixel value stands for the grey of
        // that level.
        palette = grey_ramp_palette();
        // With no colour map, the first line follows the ID field directly.
        if (header.color_map_type == 0) return true;
        const uint64_t map_bits = uint64_t(header.color_map_length) * header.color_map_entry_size;
        return skip_input(files, (map_bits + 7) / 8, "the color map");
    }
    std::array<uint8_t, 3> entry;
    // Entry j goes to index first_entry + j; indices the map does not reach keep the palette's
    // zero default.
    for (long j = 0; j < header.color_map_length; ++j) {
        if (!read_input(files, entry, "the color map")) return false;
        place_map_entry(palette, long(header.color_map_first_entry) + j, entry);
    }
    return true;
}

// 4 bits for 16 colours; any other count, only 256 once checked, gives 8.
int bits_per_pixel(int colors) { return colors == kQuantixColors16 ? 4 : 8; }

// 14 + 40 + colours × 4: 118 for 16 colours, 1078 for 256.
uint32_t first_row_offset(int colors) {
    return uint32_t(engine::kBitmapFileHeaderSize + engine::kBitmapInfoHeaderSize +
                    size_t(colors) * engine::kRgbQuadSize);
}

bool write_bmp_front(ConversionFiles& files, const engine::TARGAFILEHEADER& header,
                     const InputPalette& palette, int colors) {
    std::array<engine::RGBQUAD, kQuantixColors256> entries;
    // The 16-colour palette is always the fixed depth-colour table, whatever the input's colours.
    // RGBQUAD holds blue, green, red and reserved, so the table's (red, green, blue) is reversed.
    if (colors == kQuantixColors16) {
        for (size_t i = 0; i < kDepthColors.size(); ++i)
            entries[i] = {kDepthColors[i][2], kDepthColors[i][1], kDepthColors[i][0], 0};
    } else {
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i] = {palette.blue[i], palette.green[i], palette.red[i], 0};
    }
    const int bits = bits_per_pixel(colors);
    engine::BITMAPFILEHEADER file_header;
    file_header.bfOffBits = first_row_offset(colors);
    // At most 65536 × 65535 + 1078 bytes for the widest rows: always within 32 bits.
    file_header.bfSize =
        uint32_t(engine::bmp_row_bytes(header.width, bits) * header.height + file_header.bfOffBits);
    engine::BITMAPINFOHEADER info_header;
    info_header.biWidth = header.width;
    // A positive height declares the BMP bottom row first, the order convert_lines keeps.
    info_header.biHeight = header.height;
    info_header.biBitCount = uint16_t(bits);
    return write_bmp_start(files, file_header, info_header,
                           std::span(entries).first(size_t(colors)));
}

// Rows go out in the order they come in, bottom row first. A Targa image stored top line first
// has its rows placed from the end of the BMP, so the picture keeps its orientation.
bool convert_lines(ConversionFiles& files, const engine::TARGAFILEHEADER& header,
                   const InputPalette& palette, int colors) {
    // 3 bytes per pixel for true colour, 1 for an index or grey value.
    const size_t pixel_bytes = header.image_type == engine::kTargaTrueColor ? 3 : 1;
    std::vector<uint8_t> line(size_t(header.width) * pixel_bytes);
    std::vector<uint8_t> row(engine::bmp_row_bytes(header.width, bits_per_pixel(colors)));
    const bool top_to_bottom = (header.image_descriptor & engine::kTargaTopToBottom) != 0;
    for (long y = 0; y < header.height; ++y) {
        print_line_progress("Converting", y);
        if (!read_input_line(files, line, y)) return false;
        convert_targa_line(line, header.image_type, palette, colors, row);
        // With height 4 and a top-first input, line y = 0 goes to row 3, the last row stored in
        // the file.
        const uint64_t row_from_bottom = uint64_t(top_to_bottom ? header.height - 1 - y : y);
        // Each row starts after whole padded rows: 16 colours at width 10 give 8-byte rows (5
        // bytes padded to a multiple of 4), so row 3 starts at 118 + 3 × 8 = 142.
        const uint64_t offset = first_row_offset(colors) + row_from_bottom * row.size();
        // A bottom-first input needs no seek, because its rows follow the palette in sequence. A
        // top-first input's first seek goes past the current end, and later lines fill the rows
        // below it.
        if ((top_to_bottom && !seek_output(files, offset)) || !write_output(files, row))
            return false;
    }
    print_progress_done();
    return true;
}

}  // namespace

int parse_bmp_type(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '+' && std::isdigit(static_cast<unsigned char>(text[1]))) ++text;
    int value = 0;
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
    if (error == std::errc::invalid_argument) return kQuantixDefaultColors;
    if (error == std::errc::result_out_of_range) return 0;
    return value;
}

InputPalette grey_ramp_palette() {
    InputPalette palette;
    // Index i holds grey level i in all three channels.
    for (size_t i = 0; i < palette.red.size(); ++i)
        palette.blue[i] = palette.green[i] = palette.red[i] = uint8_t(i);
    return palette;
}

void place_map_entry(InputPalette& palette, long index, std::span<const uint8_t, 3> entry) {
    // A map whose first entry is 200 and which has 100 entries keeps only its first 56; the rest
    // fall past index 255 and are dropped.
    if (index < 0 || index >= kTargaMapEntries) return;
    palette.blue[size_t(index)] = entry[0];
    palette.green[size_t(index)] = entry[1];
    palette.red[size_t(index)] = entry[2];
}

void convert_targa_line(std::span<const uint8_t> line, int image_type, const InputPalette& palette,
                        int colors, std::span<uint8_t> row) {
    const size_t pixel_bytes = image_type == engine::kTargaTrueColor ? 3 : 1;
    // The caller sizes the line as width × pixel bytes, so the width follows from its length.
    const size_t width = line.size() / pixel_bytes;
    const auto value = [&](size_t x) -> uint8_t {
        const uint8_t* pixel = &line[x * pixel_bytes];
        if (image_type == engine::kTargaTrueColor) return pixel[2];  // red: blue, green, red order
        // Only a colour-mapped input going to 16 colours is looked up, taking its map's red as the
        // level; a Type 3 value, and any index going to 256 colours, is used as it stands.
        if (image_type == engine::kTargaColorMapped && colors == kQuantixColors16)
            return palette.red[*pixel];
        return *pixel;
    };
    if (colors == kQuantixColors256) {
        for (size_t x = 0; x < width; ++x) row[x] = value(x);
        return;
    }
    // Two pixels a byte, the earlier one in the high four bits; an odd last pixel leaves the low
    // four bits 0.
    for (size_t x = 0; x < width; x += 2) {
        // Values 0x9C and 0x35 give the byte 0x93: the top four bits of each.
        const uint8_t right = x + 1 < width ? uint8_t(value(x + 1) >> 4) : 0;
        row[x / 2] = uint8_t((value(x) >> 4) << 4 | right);
    }
}

int run_quantix(int argc, char** argv) {
    if (!start_program(kQuantix, argc, argv)) return kExitFailure;
    // argc is 4 when bmp_type follows the two file names.
    const int colors = argc == 4 ? parse_bmp_type(argv[3]) : kQuantixDefaultColors;
    // bmp_type is checked before any file is opened, so a bad argument touches no file.
    if (colors != kQuantixColors16 && colors != kQuantixColors256) {
        std::printf("\n'bmp_type' parameter must be either 16 or 256\n");
        print_usage(kQuantix, argc, argv);
        return kExitFailure;
    }
    ConversionFiles files;
    if (!open_program_input(kQuantix, argc, argv, files)) return kExitFailure;
    print_converting(files.input_name, files.output_name);
    engine::TARGAFILEHEADER header;
    if (!read_targa_header(files, header)) return kExitFailure;
    switch (check_header(header)) {
    case HeaderCheck::Accepted: break;
    case HeaderCheck::RefusedWithUsage: print_usage(kQuantix, argc, argv); return kExitFailure;
    case HeaderCheck::Refused: return kExitFailure;
    }
    // The output is created only after the header passes, so a refused input never makes a file.
    if (!create_program_output(kQuantix, argc, argv, files)) return kExitFailure;
    InputPalette palette;
    // read_input_palette must run first: it fills the palette and moves the input past the ID
    // field and map to the first line.
    if (!read_input_palette(files, header, palette) ||
        !write_bmp_front(files, header, palette, colors) ||
        !convert_lines(files, header, palette, colors) || !close_conversion_files(files))
        return kExitFailure;
    print_finished();
    return kExitSuccess;
}

}  // namespace converters
