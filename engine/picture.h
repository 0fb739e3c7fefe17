// Whole pictures, for the programs that read or write a picture at once (depth-map tools,
// animation frames, smooth depth). One reader takes every picture kind the system knows and one
// writer makes PNG files; both are the engine's own readers and encoder, so a picture read here
// has the values the stereogram job sees.
//
// Reading: pictures up to the job's limits, 8191 x 32767 pixels (so that no header can make the
// reader ask for more memory than that). PNG (any colour type and bit depth, interlaced too),
// JPEG (grey, colour), BMP
// (uncompressed, 1/4/8 bits with a palette, 24 or 32 bits; rows either way up) and Targa
// (uncompressed Types 1, 2, 3; any descriptor). The kind is told from the content: the PNG
// signature, the JPEG start-of-image marker, "BM", else Targa. The result is upright: rows top to
// bottom, pixels left to right, as a viewer shows the file. Palette pixels become their colours.
//
// Depth: picture_depth_row gives the depth of a row as the stereogram job reads it (grey level,
// or the chosen channel of a colour pixel; fully transparent pixels are the far plane; --invert)
// at full precision, 0..65535; 8-bit values v give v x 257, so round(d / 257) is the 8-bit level.
//
// Writing: write_png_picture writes grey (1, 8 or 16 bits), RGB (8 bits) or palette (1, 4 or 8
// bits) rows as a PNG, to a file or to standard output ("-").
//
// No function throws; each returns false with `problem` saying what went wrong, naming the
// format ("PNG: bad CRC in chunk IHDR", "BMP: compressed pictures are not supported").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_handle.h"
#include "engine/png_writer.h"
#include "engine/settings.h"

namespace engine {

enum class PictureKind { Png, Jpeg, Bmp, Targa };

struct Picture {
    PictureKind kind = PictureKind::Png;
    int width = 0;
    int height = 0;
    int channels = 1;  // 1 grey, 3 red, green, blue
    int bits = 8;      // 8: samples 0..255; 16: samples 0..65535 (16-bit PNG)
    // height rows of width pixels of `channels` samples, top row first.
    std::vector<uint16_t> samples;
    // Empty when no pixel is transparent; else one entry per pixel, 1 where it is fully
    // transparent (PNG alpha 0 or the transparent colour).
    std::vector<uint8_t> transparent;

    uint16_t sample(int x, int y, int channel) const {
        return samples[(std::size_t(y) * std::size_t(width) + std::size_t(x)) *
                           std::size_t(channels) +
                       std::size_t(channel)];
    }
};

// Reads a whole picture from a file, or from standard input when `path` is "-".
bool read_picture(std::string_view path, Picture& picture, std::string& problem);
// The same from an open file, read from its current position to the picture's end.
bool read_picture_from(FileHandle& file, Picture& picture, std::string& problem);

// The depth of row y, 0..65535 per pixel (`depth` holds width entries). Uses the settings'
// depth_channel (colour pictures) and invert_depth.
void picture_depth_row(const Picture& picture, int y, const Settings& settings,
                       std::span<uint16_t> depth);

// Writes `samples` (format.height rows of format.width pixels, top row first: one sample per
// pixel for grey and palette, three for RGB; 16-bit grey samples as they are, others 0..255 or
// palette indices) as a PNG to `path`, or to standard output when `path` is "-". `threads`
// compress at the same time (0: one per processor, at most 8).
bool write_png_picture(std::string_view path, const PngFormat& format,
                       std::span<const uint16_t> samples, std::string& problem,
                       unsigned threads = 0);
bool write_png_picture_to(FileHandle& file, const PngFormat& format,
                          std::span<const uint16_t> samples, std::string& problem,
                          unsigned threads = 0);

}  // namespace engine
