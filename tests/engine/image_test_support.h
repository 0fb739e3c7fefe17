// Helpers for the image file tests: a host that records its message boxes, a scratch folder,
// and builders of small BMP and Targa files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/image_records.h"
#include "engine/source_reader.h"
#include "recording_host.h"

namespace engine_test {

using Bytes = std::vector<uint8_t>;

using engine::testing::Message;
using engine::testing::RecordingHost;

// A path in the test temporary folder, unique to the running test and process.
std::string scratch_path(const std::string& name);
std::string write_file(const std::string& name, const Bytes& bytes);
Bytes read_file(const std::string& path);
// The temporary files that writing `destination` has left in its folder, and their removal.
int leftovers(const std::string& destination);
void remove_leftovers(const std::string& destination);

// A source file opened and read as the job does it, with working blocks of the job's sizes.
struct OpenedSource {
    RecordingHost host;
    engine::FileHandle file;
    engine::SourceImage source;
    std::vector<uint8_t> image_line = std::vector<uint8_t>(engine::kImageLineBytes);
    std::vector<int16_t> overlay = std::vector<int16_t>(engine::kOverlayEntries, -1);

    bool header(const std::string& path) {
        return engine::open_source(host, file, path) &&
               engine::read_source_header(host, file, image_line, source);
    }
    // Reads the next row into image_line and its depth line into overlay.
    bool line(const engine::Settings& settings) {
        if (!engine::source_row_fits(source, settings, image_line, overlay) ||
            engine::read_source_rows(host, file, source, 1, image_line) != 1)
            return false;
        const auto row = std::span(image_line).first(std::size_t(source.file_row_bytes));
        engine::decode_source_row(source, settings, row, overlay);
        return true;
    }
};

// A BMP built from pixel values, rows in file order. Fields that a test wants wrong can be set.
struct BmpFixture {
    int32_t width = 0;
    int32_t height = 0;  // written as is; rows.size() rows follow
    uint16_t bits = 4;
    std::vector<engine::RGBQUAD> palette;    // written as given
    std::vector<std::vector<uint8_t>> rows;  // pixel values, one vector per row
    uint32_t info_size = 40;
    uint32_t compression = 0;
    uint32_t clr_used = 0;
    std::optional<uint32_t> off_bits;  // default: right after the palette
    uint32_t gap = 0;                  // bytes between the palette and the rows
};
Bytes make_bmp(const BmpFixture& fixture);

// A Targa file: header, image ID, colour map bytes and pixel bytes as given.
struct TargaFixture {
    engine::TARGAFILEHEADER header;
    Bytes id;
    Bytes color_map;
    Bytes pixels;
};
Bytes make_targa(const TargaFixture& fixture);
engine::TARGAFILEHEADER targa_header(uint8_t type, uint16_t width, uint16_t height,
                                     uint8_t pixel_depth);
// A greyscale Targa whose raised disc moves right with `frame`.
Bytes disc_targa(int width, int height, int frame = 0);

// The sixteen standard colours in palette order of a common paint program.
std::vector<engine::RGBQUAD> standard_16_palette();

uint16_t u16_at(const Bytes& bytes, std::size_t offset);
uint32_t u32_at(const Bytes& bytes, std::size_t offset);

}  // namespace engine_test
