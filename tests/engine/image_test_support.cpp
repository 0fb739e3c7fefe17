/*
 * Builds the scratch files and synthetic images that the engine tests read and write. scratch_path
 * gives each test and process its own names in the test temporary folder. write_file and read_file
 * move whole byte vectors to and from disk, and leftovers counts the dot-prefixed temporary files
 * beside a destination. make_bmp and make_targa lay out headers, palette or ID and colour map, and
 * pixel rows from a fixture without checking that its fields agree, so a test can write
 * inconsistent files on purpose. u16_at and u32_at read little-endian values back for assertions.
 */
#include "image_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine_test {

std::string scratch_path(const std::string& name) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = "engine_";
    // Outside a running test there is no test info and the prefix stays "engine_"; inside one it
    // grows to the form "engine_Suite_Name_".
    if (test != nullptr) prefix += std::string(test->test_suite_name()) + "_" + test->name() + "_";
    // Slashes, which gtest puts in parameterised test names, are replaced so the prefix cannot
    // name a subfolder; the name argument itself is left as given.
    for (char& c : prefix)
        if (c == '/') c = '_';
    // The process id keeps runs of the same test in parallel processes from sharing a file.
    return testing::TempDir() + prefix + std::to_string(::getpid()) + "_" + name;
}

std::string write_file(const std::string& name, const Bytes& bytes) {
    const std::string path = scratch_path(name);
    // Truncating replaces any earlier file of that name; write errors are not reported to the
    // caller.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

namespace {
std::vector<std::filesystem::path> temporaries_of(const std::string& destination) {
    const std::filesystem::path path(destination);
    // For a destination "/tmp/out.tga" the prefix is ".out.tga.", so only hidden names built from
    // the full destination name match.
    const std::string prefix = "." + path.filename().string() + ".";
    std::vector<std::filesystem::path> found;
    // The destination's folder must exist, since directory_iterator throws on a missing folder.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
}
}  // namespace

int leftovers(const std::string& destination) { return int(temporaries_of(destination).size()); }

void remove_leftovers(const std::string& destination) {
    for (const auto& path : temporaries_of(destination)) std::filesystem::remove(path);
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes make_bmp(const BmpFixture& f) {
    const uint64_t row_bytes = engine::bmp_row_bytes(uint32_t(f.width), f.bits);
    // With a 40-byte info header and the 16 quads of standard_16_palette, the palette ends at 14 +
    // 40 + 64 = 118, which is the default pixel offset.
    const uint32_t palette_end = uint32_t(14 + f.info_size + f.palette.size() * 4);
    engine::BITMAPFILEHEADER file_header;
    file_header.bfOffBits = f.off_bits.value_or(palette_end + f.gap);
    // The size counts each row at the row size of the declared width, even when a row holding more
    // pixels is written wider.
    file_header.bfSize = uint32_t(palette_end + f.gap + row_bytes * f.rows.size());
    engine::BITMAPINFOHEADER info;
    info.biSize = f.info_size;
    info.biWidth = f.width;
    info.biHeight = f.height;
    info.biBitCount = f.bits;
    info.biCompression = f.compression;
    info.biClrUsed = f.clr_used;
    Bytes out(14 + f.info_size, 0);
    engine::encode_bitmap_file_header(file_header, out);
    engine::encode_bitmap_info_header(info, std::span(out).subspan(14));
    for (const engine::RGBQUAD& quad : f.palette)
        out.insert(out.end(), {quad.rgbBlue, quad.rgbGreen, quad.rgbRed, quad.rgbReserved});
    // The gap holds 0xEE rather than zero, so a reader that takes pixels from it sees 0xEE instead
    // of index 0.
    out.resize(out.size() + f.gap, 0xEE);
    for (const std::vector<uint8_t>& pixels : f.rows) {
        // A test that sets a wrong width still gets whole rows of its pixels.
        Bytes row(std::max(row_bytes, engine::bmp_row_bytes(uint32_t(pixels.size()), f.bits)), 0);
        for (std::size_t x = 0; x < pixels.size(); ++x) {
            // One-bit pixels fill each byte from its top bit, so pixel 0 is bit 7; four-bit pixels
            // put even x in the high nibble, so values 15 and 7 pack to 0xF7; other depths take
            // one byte per pixel.
            if (f.bits == 1)
                row[x / 8] |= uint8_t((pixels[x] & 1) << (7 - x % 8));
            else if (f.bits == 4)
                row[x / 2] |= uint8_t((pixels[x] & 15) << (x % 2 ? 0 : 4));
            else
                row[x] = pixels[x];
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The parts are concatenated as given; the header's ID length and map length are not set from the
// vectors, so callers must keep them consistent.
Bytes make_targa(const TargaFixture& f) {
    Bytes out(engine::kTargaHeaderSize, 0);
    engine::encode_targa_header(f.header, out);
    out.insert(out.end(), f.id.begin(), f.id.end());
    out.insert(out.end(), f.color_map.begin(), f.color_map.end());
    out.insert(out.end(), f.pixels.begin(), f.pixels.end());
    return out;
}

// Every other header field keeps its default.
engine::TARGAFILEHEADER targa_header(uint8_t type, uint16_t width, uint16_t height,
                                     uint8_t pixel_depth) {
    engine::TARGAFILEHEADER header;
    header.image_type = type;
    header.width = width;
    header.height = height;
    header.pixel_depth = pixel_depth;
    return header;
}

Bytes disc_targa(int width, int height, int frame) {
    TargaFixture targa;
    targa.header = targa_header(engine::kTargaGreyscale, uint16_t(width), uint16_t(height), 8);
    // A pixel is 200 when it lies within height/3 of the centre (width/3 + 4*frame, height/2) and
    // 0 otherwise, all in integer division: a 90×60 image at frame 0 has a disc of radius 20
    // around (30, 30), and each frame moves it 4 pixels right.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            targa.pixels.push_back(
                std::hypot(x - width / 3 - 4 * frame, y - height / 2) < height / 3 ? 200 : 0);
    return make_targa(targa);
}

std::vector<engine::RGBQUAD> standard_16_palette() {
    // red, green, blue of the usual 16-colour palette, stored blue first.
    const uint8_t rgb[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<engine::RGBQUAD> palette;
    for (const auto& c : rgb) palette.push_back({c[2], c[1], c[0], 0});
    return palette;
}

uint16_t u16_at(const Bytes& bytes, std::size_t offset) {
    // at() throws std::out_of_range when the value runs past the end, so a short file fails the
    // test instead of reading beyond the vector.
    return uint16_t(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

uint32_t u32_at(const Bytes& bytes, std::size_t offset) {
    // The upper half is widened before the shift.
    return u16_at(bytes, offset) | (uint32_t(u16_at(bytes, offset + 2)) << 16);
}

}  // namespace engine_test
