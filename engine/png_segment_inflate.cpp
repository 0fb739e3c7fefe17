#include "engine/png_segment_inflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

constexpr std::size_t kZlibHeaderBytes = 2, kAdlerBytes = 4;
constexpr uint8_t kEmptyStoredBlockEnd[4] = {0x00, 0x00, 0xFF, 0xFF};
// inflate's data_type: bits left in the last byte (0..7), 64 in the final block, 128 at a
// block boundary, 256 inside a block's header.
constexpr int kDataTypeMask = 0x1FF, kAtBlockBoundary = 128;

bool plain_deflate_header(const PieceStream& stream) {
    const unsigned method = stream.at(0), flags = stream.at(1);
    return (method & 0x0F) == Z_DEFLATED && (method >> 4) <= 7 && (flags & 0x20) == 0 &&
           (method * 256 + flags) % 31 == 0;
}

// The first 00 00 FF FF in [at, stop), or stop. It is looked for before the first row can be
// decoded: sixteen places at a time, which is several times faster than a byte search.
const uint8_t* find_flush_marker(const uint8_t* at, const uint8_t* stop) {
#if defined(__SSE2__)
    const __m128i zeros = _mm_setzero_si128(), ones = _mm_set1_epi8(char(0xFF));
    const auto equal = [](const uint8_t* bytes, __m128i value) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), value);
    };
    for (; stop - at >= 16 + 3; at += 16) {
        const __m128i found =
            _mm_and_si128(_mm_and_si128(equal(at, zeros), equal(at + 1, zeros)),
                          _mm_and_si128(equal(at + 2, ones), equal(at + 3, ones)));
        if (const int places = _mm_movemask_epi8(found))
            return at + std::countr_zero(unsigned(places));
    }
#endif
    const auto* marker = std::begin(kEmptyStoredBlockEnd);
    return std::search(at, stop, marker, marker + sizeof kEmptyStoredBlockEnd);
}

}  // namespace

bool ByteBlock::reserve(std::size_t size) {
    if (size <= capacity) return true;
    pages = allocate_pages(size);
    capacity = pages ? size : 0;
    return pages != nullptr;
}

void PieceStream::add(std::span<const uint8_t> piece) {
    if (piece.empty()) return;
    pieces.push_back(piece);
    starts.push_back(size);
    size += piece.size();
}

uint8_t PieceStream::at(std::size_t offset) const {
    const auto index =
        std::size_t(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    return pieces[index][offset - starts[index]];
}

std::vector<std::span<const uint8_t>> PieceStream::parts(std::size_t begin, std::size_t end) const {
    std::vector<std::span<const uint8_t>> result;
    auto index =
        std::size_t(std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin()) - 1;
    for (; index < pieces.size() && starts[index] < end; ++index) {
        const std::size_t from = std::max(begin, starts[index]) - starts[index];
        const std::size_t to = std::min(end, starts[index] + pieces[index].size()) - starts[index];
        result.push_back(pieces[index].subspan(from, to - from));
    }
    return result;
}

std::vector<StreamSegment> cut_at_full_flushes(const PieceStream& stream, std::size_t min_bytes) {
    std::vector<StreamSegment> segments;
    if (stream.size < kZlibHeaderBytes + kAdlerBytes + 1 || !plain_deflate_header(stream))
        return segments;
    const std::size_t end = stream.size - kAdlerBytes;
    std::size_t begin = kZlibHeaderBytes;
    for (std::size_t index = 0; index < stream.pieces.size(); ++index) {
        const std::size_t start = stream.starts[index];
        const uint8_t* bytes = stream.pieces[index].data();
        const uint8_t* stop =
            bytes + (std::min(end, start + stream.pieces[index].size()) - std::min(end, start));
        for (const uint8_t* at = bytes; at < stop;) {
            at = find_flush_marker(at, stop);
            if (at == stop) break;
            at += sizeof kEmptyStoredBlockEnd;
            const std::size_t cut = start + std::size_t(at - bytes);
            if (cut >= begin + min_bytes && cut < end) {
                segments.push_back({begin, cut});
                begin = cut;
            }
        }
    }
    segments.push_back({begin, end});
    return segments;
}

uint32_t zlib_stream_adler(const PieceStream& stream) {
    const std::size_t at = stream.size - kAdlerBytes;
    return uint32_t(stream.at(at)) << 24 | uint32_t(stream.at(at + 1)) << 16 |
           uint32_t(stream.at(at + 2)) << 8 | stream.at(at + 3);
}

SegmentInflater::~SegmentInflater() {
    if (ready_) inflateEnd(&stream_);
}

bool SegmentInflater::inflate(std::span<const std::span<const uint8_t>> segment, bool last,
                              std::size_t max_output, InflatedSegment& result) {
    if (!ready_) {
        if (inflateInit2(&stream_, -15) != Z_OK) return false;
        ready_ = true;
    } else if (inflateReset(&stream_) != Z_OK) {
        return false;
    }
    result.size = 0;
    stream_.avail_in = 0;
    std::size_t next_part = 0;
    for (;;) {
        if (stream_.avail_in == 0 && next_part < segment.size()) {
            stream_.next_in = const_cast<uint8_t*>(segment[next_part].data());
            stream_.avail_in = uInt(segment[next_part].size());
            ++next_part;
        }
        uint8_t* out = result.first_room.data();
        std::size_t room_bytes = result.first_room.size(), used = result.size;
        if (used >= room_bytes) {  // past the first room: in the blocks
            const std::size_t index = (used - room_bytes) / kInflatedBlockBytes;
            used = (used - room_bytes) % kInflatedBlockBytes;
            if (index == result.blocks.size()) result.blocks.emplace_back();
            if (!result.blocks[index].reserve(kInflatedBlockBytes)) return false;
            out = result.blocks[index].data();
            room_bytes = kInflatedBlockBytes;
        }
        // Room for a byte more than allowed, to tell a segment that fills it from one that
        // overflows.
        stream_.next_out = out + used;
        stream_.avail_out = uInt(std::min(room_bytes - used, max_output + 1 - result.size));
        const uInt room = stream_.avail_out;
        const int status = ::inflate(&stream_, Z_NO_FLUSH);
        result.size += room - stream_.avail_out;
        if (result.size > max_output) return false;
        const bool all_taken = stream_.avail_in == 0 && next_part == segment.size();
        if (status == Z_STREAM_END) {
            if (!last || !all_taken) return false;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) return false;
        if (!all_taken) continue;
        // A segment that does not end the stream stops between blocks. That is judged on the
        // call that took the last input, even when its output exactly filled the room: a further
        // call with nothing to read no longer reports the block boundary.
        if (!last && (stream_.data_type & kDataTypeMask) == kAtBlockBoundary) break;
        if (stream_.avail_out > 0) return false;
    }
    // libdeflate's sum is the same as zlib's, and many times faster.
    result.adler = 1;
    for (std::size_t i = 0; i < result.piece_count(); ++i) {
        const std::span<uint8_t> bytes = result.piece(i);
        result.adler = libdeflate_adler32(uint32_t(result.adler), bytes.data(), bytes.size());
    }
    return true;
}

}  // namespace engine
