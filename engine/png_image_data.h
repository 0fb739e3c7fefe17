// The chunks of a PNG file checked to its IEND: every chunk's CRC, the image data (the IDAT
// chunks, one after another) and, when it is inflated, its zlib stream. Either from the whole
// file in memory, or from its bytes as they are read. A problem is a short text that names it.
//
// Bytes after IEND are not part of the picture and are ignored. An IEND whose CRC is 0 is
// accepted: earlier versions of our own writer left it so, and the chunk holds no data.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/png_segment_inflate.h"
#include "engine/png_stream_inflate.h"

namespace engine {

inline constexpr std::string_view kPngEndsEarly = "the file ends before its IEND chunk";
inline constexpr std::string_view kPngDataCutShort = "the image data ends too early";
inline constexpr std::string_view kPngDataTooLong = "more image data than the picture holds";

// Finds the data of the IDAT chunks, which make up `stream` (the zlib stream), checking every
// chunk of the file up to IEND; the problem, or empty when the file is whole.
std::string gather_png_image_data(std::span<const uint8_t> file, PieceStream& stream);

// Follows a PNG file given in order from its first byte: every chunk's CRC and the image data's
// stream, inflated and dropped, up to IEND; `data_bytes` is the size the stream inflates to
// (0 when not known).
class PngFileCheck {
public:
    explicit PngFileCheck(uint64_t data_bytes) : data_bytes_(data_bytes) {}
    void expect_data_bytes(uint64_t data_bytes) { data_bytes_ = data_bytes; }
    void take(std::span<const uint8_t> bytes);  // ignored after IEND or a problem
    // The file has no more bytes.
    void file_ended();
    bool done() const { return done_ || !problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    enum class Part : uint8_t { Signature, Head, Data, Crc };
    void end_chunk();
    void take_data(std::span<const uint8_t> bytes);

    uint64_t data_bytes_;
    uint64_t inflated_ = 0;
    Part part_ = Part::Signature;
    std::array<uint8_t, 8> small_{};  // the signature, a chunk's head or CRC as it comes
    std::size_t small_size_ = 0;
    std::array<uint8_t, 4> type_{};
    uint32_t left_ = 0, crc_ = 0;  // the chunk's data bytes still to come, its CRC so far
    bool image_data_ = false, seen_data_ = false, after_data_ = false, done_ = false;
    ZlibStreamInflater inflater_;
    std::string problem_;
};

}  // namespace engine
