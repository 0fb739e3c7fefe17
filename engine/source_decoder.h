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
    // Which path gave the rows so far, as the trace names it (trace.h); empty: the format's one
    // decoder.
    virtual std::string_view path_taken() const { return {}; }
};

bool starts_like_png(std::span<const uint8_t> first);
bool starts_like_jpeg(std::span<const uint8_t> first);

// Read the header, set up the decoder in `source.decoder` and fill the rest of `source`; false
// after one message (caption "Source File Error") that names the format and the problem.
bool read_png_source_header(Host& host, const SourceStream& stream, SourceImage& source);
bool read_jpeg_source_header(Host& host, const SourceStream& stream, SourceImage& source);

// Gives `source` the header of the Targa source of Type 3 (grey) or 2 (colour) stored top to
// bottom that a PNG or JPEG source acts as.
void act_as_top_to_bottom_targa(SourceImage& source, bool colour);

}  // namespace engine
