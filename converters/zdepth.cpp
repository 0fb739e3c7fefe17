/*
 * Converts a depth-encoded 16- or 24-bit Type 2 Targa into an 8-bit Type 3 greyscale Targa in two
 * passes over the input. read_depth_header checks the input and sizes the shared DepthImage line
 * buffer. find_depth_range reads every line and gathers a DepthRange from the pixels that carry
 * depth. write_grey_image rewinds, re-reads the header and turns each line into grey levels
 * against that range. run_zdepth runs them in that order, and stops before the second pass when
 * the range has no extent.
 */
#include "converters/zdepth.h"

#include <cstdio>
#include <vector>

#include "converters/console_text.h"
#include "converters/converter_files.h"
#include "converters/depth_encoding.h"
#include "converters/record_io.h"

namespace converters {

namespace {

// Each output pixel is one byte of grey, so an output line is exactly width bytes.
constexpr uint8_t kGreyPixelDepth = 8;

// The description that start_program and the open and create helpers receive; per its help text
// the first operand is the input Targa and the second the output.
constexpr ConverterProgram kZdepth = {
    "ZDEPTH Depth file converter",
    "\nZDEPTH Converts a depth encoded image such as can be created"
    "\nusing POLYRAY to a Type 3, greyscale image compatible with the"
    "\nTERVIX stereogram generator."
    "\nUsage:"
    "\n  %s input_tga output_tga"
    "\nwhere:"
    "\n 'input_tga' is a depth encoded, uncompressed 16 or 24 bit,"
    "\n  Type 2 Targa format image."
    "\n 'output_tga' is the Type 3 Targa file to be created."
    "\n",
    "zdepth", 2, 2};

// The input as both passes see it; the lines follow the image ID field at once.
struct DepthImage {
    engine::TARGAFILEHEADER header;
    // Set by read_depth_header to pixel_depth / 8, so 2 for 16-bit input and 3 for 24-bit input.
    int bytes_per_pixel = 0;
    // Sized by read_depth_header to width * bytes_per_pixel; for example a 640-wide 24-bit image
    // gives 1920 bytes. Both passes reuse it.
    std::vector<uint8_t> line;  // one input line
};

// Reads and checks the header, skips the image ID field and sizes the line buffer.
bool read_depth_header(ConversionFiles& files, DepthImage& image) {
    engine::TARGAFILEHEADER& header = image.header;
    if (!read_targa_header(files, header)) return false;
    // The checks run in order, so each message names the first thing wrong with the header.
    if (header.color_map_type != 0) {
        std::printf("\nERROR: Can't handle image with color map!\n");
        return false;
    }
    if (header.image_type != engine::kTargaTrueColor) {
        std::printf("\nERROR: Expecting Type 2 Targa file!\n");
        return false;
    }
    if (header.pixel_depth != 16 && header.pixel_depth != 24) {
        std::printf("\nERROR: Expecting 16 or 24 bit pixels!\n");
        return false;
    }
    image.bytes_per_pixel = header.pixel_depth / 8;
    image.line.resize(size_t(header.width) * size_t(image.bytes_per_pixel));
    // The ID field sits between the header and the first line, so its id_length bytes must be
    // passed over before any line is read.
    return skip_input(files, header.id_length, "the image ID field");
}

// Only pixels for which carries_depth holds are given to include_depth, so pixels without depth
// leave the range unchanged.
bool find_depth_range(ConversionFiles& files, DepthImage& image, DepthRange& range) {
    std::printf("Examining file %s...\n", files.input_name);
    for (long y = 0; y < image.header.height; ++y) {
        print_line_progress("Reading", y);
        if (!read_input_line(files, image.line, y)) return false;
        // Steps one pixel at a time, by 2 or 3 bytes, through a line of width pixels.
        for (size_t at = 0; at < image.line.size(); at += size_t(image.bytes_per_pixel)) {
            const DepthBytes bytes = depth_bytes(&image.line[at], image.bytes_per_pixel);
            if (carries_depth(bytes)) include_depth(range, depth_value(bytes));
        }
    }
    print_progress_done();
    return true;
}

// Value-initialised, so every field not set below stays zero, including the colour map fields.
engine::TARGAFILEHEADER grey_header(const engine::TARGAFILEHEADER& input) {
    engine::TARGAFILEHEADER header{};
    header.image_type = engine::kTargaGreyscale;
    header.width = input.width;
    header.height = input.height;
    header.pixel_depth = kGreyPixelDepth;
    // The lines are written in the order they are read, so the output keeps the input's descriptor
    // and with it the same row order.
    header.image_descriptor = input.image_descriptor;  // the lines keep the input's order
    return header;
}

// Turns one input line into grey levels; false (after the message) when a 24-bit pixel has
// something in its blue byte, which a depth-encoded image never has.
bool convert_line(const DepthImage& image, const DepthRange& range, std::vector<uint8_t>& grey) {
    for (size_t x = 0; x < grey.size(); ++x) {
        const uint8_t* pixel = &image.line[x * size_t(image.bytes_per_pixel)];
        // Targa stores a 24-bit pixel blue first, so pixel[0] is the blue byte. Sixteen-bit pixels
        // are not checked.
        if (image.bytes_per_pixel == 3 && pixel[0] != 0) {
            std::printf("\nERROR: Detected something on the Blue channel.");
            std::printf("\n       This probably isn't a depth encoded image.");
            return false;
        }
        grey[x] = grey_level(depth_bytes(pixel, image.bytes_per_pixel), range);
    }
    return true;
}

bool write_grey_image(ConversionFiles& files, DepthImage& image, const DepthRange& range) {
    // The first pass read every line, so the input is rewound. Calling read_depth_header again
    // also skips the ID field again.
    if (!rewind_input(files) || !read_depth_header(files, image)) return false;
    if (!write_targa_header(files, grey_header(image.header))) return false;
    // One grey byte per pixel; convert_line fills exactly width entries from each input line.
    std::vector<uint8_t> grey(image.header.width);
    for (long y = 0; y < image.header.height; ++y) {
        print_line_progress("Converting", y);
        if (!read_input_line(files, image.line, y) || !convert_line(image, range, grey) ||
            !write_output(files, grey))
            return false;
    }
    print_progress_done();
    return true;
}

}  // namespace

int run_zdepth(int argc, char** argv) {
    ConversionFiles files;
    if (!start_program(kZdepth, argc, argv) || !open_program_input(kZdepth, argc, argv, files))
        return kExitFailure;
    DepthImage image;
    DepthRange range;
    // The output is created only after the input header has passed its checks, and before the
    // first pass.
    if (!read_depth_header(files, image) || !create_program_output(kZdepth, argc, argv, files) ||
        !find_depth_range(files, image, range))
        return kExitFailure;
    // Without an extent there is nothing to scale the levels between, so the run stops before
    // writing any line.
    if (!has_extent(range)) {
        std::printf("\nCan't find any depth information!");
        return kExitFailure;
    }
    // The smallest depth is reported as the furthest and the largest as the closest.
    std::printf("\nFurthest value = %f", double(range.smallest));
    std::printf("\nClosest value = %f", double(range.largest));
    print_converting(files.input_name, files.output_name);
    // A failure while closing counts as a failure of the run, like a failed write.
    if (!write_grey_image(files, image, range) || !close_conversion_files(files))
        return kExitFailure;
    print_finished();
    return kExitSuccess;
}

}  // namespace converters
