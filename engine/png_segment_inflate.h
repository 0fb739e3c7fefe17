// Inflating a zlib stream in independent segments. A writer that ends a run of data with a full
// flush leaves the stream at a byte boundary, after an empty stored block (bytes 00 00 FF FF),
// with no back-reference reaching across: the data after it can be inflated on its own.
//
// Every place after 00 00 FF FF is only a candidate. A segment is trusted only when its inflate
// ends exactly at its last byte, at a block boundary with no bits left over, and only the last
// segment holds the final block. Then, by induction from the stream's start, every segment
// starts at a block boundary and decodes to the bytes the whole stream gives there: a
// back-reference into an earlier segment fails, it never reads other data. The caller also
// compares the Adler-32 of the whole output with the stream's own.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/working_blocks.h"

namespace engine {

// Bytes kept for reuse: a block's pages are touched once, however often it is filled (a large
// block lies in huge pages where the system grants them).
struct ByteBlock {
    PageBlock pages;
    std::size_t capacity = 0;
    uint8_t* data() const { return reinterpret_cast<uint8_t*>(pages.get()); }
    // Makes room for `size` bytes, dropping the content when it grows; false when out of memory.
    bool reserve(std::size_t size);
};

// A zlib stream as the file holds it: the data of consecutive chunks, read where it lies.
struct PieceStream {
    std::vector<std::span<const uint8_t>> pieces;  // none empty
    std::vector<std::size_t> starts;               // of each piece in the stream
    std::size_t size = 0;

    void add(std::span<const uint8_t> piece);
    uint8_t at(std::size_t offset) const;  // offset < size
    // The parts of the pieces that hold [begin, end).
    std::vector<std::span<const uint8_t>> parts(std::size_t begin, std::size_t end) const;
};

// The deflate data of a zlib stream (after its 2-byte header, before its Adler-32) cut into
// segments of at least `min_bytes` where a full flush may have ended one (a place that spans two
// pieces is passed over); [begin, end) offsets into the stream. Empty when the header is not a
// plain deflate header or the stream is too short.
struct StreamSegment {
    std::size_t begin = 0, end = 0;
};
std::vector<StreamSegment> cut_at_full_flushes(const PieceStream& stream, std::size_t min_bytes);
// The Adler-32 at the end of a zlib stream (the caller checked its size).
uint32_t zlib_stream_adler(const PieceStream& stream);

// One segment inflated: `size` bytes, first in `first_room` (the caller's, may be empty), then
// in blocks of kInflatedBlockBytes kept for the next segments. Growing by whole blocks copies
// nothing. A fresh block costs its whole huge page, so callers that know the segments' size give
// each a room of that size in one shared block.
inline constexpr std::size_t kInflatedBlockBytes = std::size_t(2) << 20;
struct InflatedSegment {
    std::span<uint8_t> first_room;
    std::vector<ByteBlock> blocks;
    std::size_t size = 0;
    uLong adler = 1;  // of the bytes out

    // The bytes out, in pieces: what the first room holds, then each block as far as filled.
    std::size_t piece_count() const {
        const std::size_t rest = size - in_first_room();
        return (in_first_room() > 0 ? 1 : 0) +
               (rest + kInflatedBlockBytes - 1) / kInflatedBlockBytes;
    }
    std::span<uint8_t> piece(std::size_t index) {
        if (in_first_room() > 0) {
            if (index == 0) return first_room.first(in_first_room());
            --index;
        }
        const std::size_t rest = size - in_first_room();
        return {blocks[index].data(),
                std::min(kInflatedBlockBytes, rest - index * kInflatedBlockBytes)};
    }
    std::size_t in_first_room() const { return std::min(size, first_room.size()); }
};
class SegmentInflater {
public:
    SegmentInflater() = default;
    SegmentInflater(const SegmentInflater&) = delete;
    SegmentInflater& operator=(const SegmentInflater&) = delete;
    ~SegmentInflater();
    // True when the segment decoded whole and ended as a trusted segment does (see above);
    // `last`: the segment that ends the stream. A segment that gives more than `max_output`
    // bytes fails.
    bool inflate(std::span<const std::span<const uint8_t>> segment, bool last,
                 std::size_t max_output, InflatedSegment& result);

private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace engine
