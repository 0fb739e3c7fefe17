// The library decoders behind PNG and JPEG sources. They read the file strictly in order, never
// seeking, so a source may come from a pipe: the bytes taken from the start of the file to tell
// its kind are handed to the decoder first, then the rest of the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/source_reader.h"

namespace engine {

inline constexpr std::size_t kSourceKindBytes = kBitmapFileHeaderSize;  // read to tell the kind
// Memory bounds, so that no accepted input makes a program hold more than 1 GB: a source decoder
// that must hold a whole picture (an interlaced PNG, a progressive JPEG's coefficients) holds at
// most kMaxHeldDecodeBytes (every grey picture of the largest size fits); a background, besides
// its pixels, at most kMaxBackgroundDecodeBytes while it is decoded; a program that reads a
// picture whole, at most kMaxWholePictureBytes with its decoder.
inline constexpr std::size_t kMaxHeldDecodeBytes = std::size_t(520) << 20;
inline constexpr std::size_t kMaxBackgroundDecodeBytes = std::size_t(128) << 20;
inline constexpr std::size_t kMaxWholePictureBytes = std::size_t(900) << 20;
inline constexpr std::string_view kTooMuchMemory =
    "the picture would need more than 1 GB of memory to decode";

// The file from its start: the kind bytes already read, then whatever follows them.
struct SourceStream {
    FileHandle* file = nullptr;
    std::array<uint8_t, kSourceKindBytes> first{};
    std::size_t first_size = 0;  // bytes of `first` that the file held
    std::size_t first_used = 0;

    // Copies up to `size` bytes to `out`; fewer only at the end of the file or on an error.
    std::size_t read(uint8_t* out, std::size_t size);
};

struct SourceDecoder {
    virtual ~SourceDecoder() = default;
    // Decodes the next `count` rows, SourceImage::file_row_bytes each, into `rows` and returns
    // how many were decoded whole; fewer with `problem` saying why.
    virtual int read_rows(int count, std::span<uint8_t> rows, std::string& problem) = 0;
    // Bytes held for the whole picture until the decoder ends (a whole decoded picture,
    // coefficients), beyond a few rows' worth.
    virtual std::size_t held_bytes() const { return 0; }
    // Which path gave the rows so far, as the trace names it (trace.h); empty: the format's one
    // decoder.
    virtual std::string_view path_taken() const { return {}; }
};

bool starts_like_png(std::span<const uint8_t> first);
bool starts_like_jpeg(std::span<const uint8_t> first);

// Read the header, set up the decoder in `source.decoder` and fill the rest of `source`; false
// after one message (caption "Source File Error") that names the format and the problem.
// `bound`: what the decoder may hold, with what the caller keeps of the picture.
struct HeldBound {
    std::size_t max_bytes = kMaxHeldDecodeBytes;
    std::size_t per_sample = 0;  // bytes the caller keeps per decoded sample (grey 1, colour 3)
    std::size_t per_pixel = 0;   // and per pixel
    bool allows(std::size_t held, uint64_t pixels, int channels) const {
        const uint64_t kept = pixels * (per_sample * uint64_t(channels) + per_pixel);
        return held <= max_bytes && kept <= max_bytes - held;
    }
};
bool read_png_source_header(Host& host, const SourceStream& stream, SourceImage& source,
                            const HeldBound& bound = {});
bool read_jpeg_source_header(Host& host, const SourceStream& stream, SourceImage& source,
                             const HeldBound& bound = {});

// Rows of a PNG source given so far by each path: decoded on several threads, on the reader
// thread from one stream, or by libspng.
struct PngRowsByPath {
    int parallel = 0, stream = 0, library = 0;
};
PngRowsByPath png_rows_by_path(const SourceImage& source);

// Gives `source` the header of the Targa source of Type 3 (grey) or 2 (colour) stored top to
// bottom that a PNG or JPEG source acts as.
void act_as_top_to_bottom_targa(SourceImage& source, bool colour);

}  // namespace engine
