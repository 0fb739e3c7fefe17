/*
 * Checks a PNG file's chunk sequence in two ways. gather_png_image_data walks a file held in
 * memory and collects the IDAT data into a PieceStream. PngFileCheck takes the file in pieces of
 * any size, stepping from Signature to Head, then Data and Crc, then back to Head; it keeps a
 * running CRC and inflates IDAT data only to count it. Both use the same CRC rule, the same length
 * limit and the same rule that IDAT chunks must be consecutive, and both stop at IEND. The 8
 * signature bytes are skipped, not compared.
 */
#include "engine/png_image_data.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t kSignatureBytes = 8, kChunkHeadBytes = 8, kCrcBytes = 4;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

uint32_t be32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

bool is_type(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// A type byte that is not a letter is shown as '?'.
std::string bad_crc(const uint8_t* type) {
    std::string text = "the CRC of its ";
    for (int i = 0; i < 4; ++i) {
        const char c = char(type[i]);
        text += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? c : '?';
    }
    return text + " chunk does not match";
}

// An IEND whose stored CRC is 0 passes.
bool crc_matches(const uint8_t* type, uint32_t computed, uint32_t stored) {
    return computed == stored || (stored == 0 && is_type(type, "IEND"));
}

}  // namespace

std::string gather_png_image_data(std::span<const uint8_t> file, PieceStream& stream) {
    stream = PieceStream{};
    std::size_t at = kSignatureBytes;
    bool seen_data = false, after_data = false;
    // Testing `at <= file.size()` first keeps the subtraction from wrapping. A chunk needs at
    // least its 8 head bytes and 4 CRC bytes to be read.
    while (at <= file.size() && file.size() - at >= kChunkHeadBytes + kCrcBytes) {
        const uint8_t* chunk = file.data() + at;
        const uint32_t length = be32(chunk);
        if (length > kMaxChunkLength) return "a chunk is too long";
        // When the data and CRC run past the end, the loop stops and the file is reported as
        // ending early.
        if (file.size() - at - kChunkHeadBytes - kCrcBytes < length) break;
        const uint8_t* type = chunk + 4;
        const uint8_t* data = chunk + 8;
        // The CRC covers the type and the data.
        if (!crc_matches(type, libdeflate_crc32(0, type, 4 + std::size_t(length)),
                         be32(data + length)))
            return bad_crc(type);
        at += kChunkHeadBytes + length + kCrcBytes;
        if (is_type(type, "IDAT")) {
            if (after_data) return "its IDAT chunks are not one after another";
            stream.add({data, length});
            seen_data = true;
        } else if (is_type(type, "IEND")) {
            return seen_data ? "" : "it has no image data";
        } else {
            // Any other chunk after an IDAT marks the data as closed, so a later IDAT fails.
            // Before the first IDAT, seen_data keeps this false.
            after_data = seen_data;
        }
    }
    return std::string(kPngEndsEarly);
}

void PngFileCheck::file_ended() {
    if (!done()) problem_ = kPngEndsEarly;
}

// small_ gathers the signature, a chunk head or a CRC across calls, and a partial piece waits for
// the next call. Data bytes go on to take_data in the largest piece available. A problem set along
// the way ends the loop through done().
void PngFileCheck::take(std::span<const uint8_t> bytes) {
    while (!bytes.empty() && !done()) {
        if (part_ == Part::Data) {
            const std::size_t take = std::min<std::size_t>(left_, bytes.size());
            take_data(bytes.first(take));
            bytes = bytes.subspan(take);
            left_ -= uint32_t(take);
            if (left_ == 0) part_ = Part::Crc;
            continue;
        }
        const std::size_t wanted = part_ == Part::Crc ? kCrcBytes : kChunkHeadBytes;
        const std::size_t take = std::min(wanted - small_size_, bytes.size());
        std::memcpy(small_.data() + small_size_, bytes.data(), take);
        small_size_ += take;
        bytes = bytes.subspan(take);
        if (small_size_ < wanted) break;
        small_size_ = 0;
        if (part_ == Part::Signature) {
            part_ = Part::Head;
        } else if (part_ == Part::Head) {
            left_ = be32(small_.data());
            std::memcpy(type_.data(), small_.data() + 4, 4);
            crc_ = libdeflate_crc32(0, type_.data(), 4);
            image_data_ = is_type(type_.data(), "IDAT");
            if (left_ > kMaxChunkLength) problem_ = "a chunk is too long";
            if (image_data_ && after_data_) problem_ = "its IDAT chunks are not one after another";
            // A chunk with zero length goes straight to its CRC.
            part_ = left_ > 0 ? Part::Data : Part::Crc;
        } else {
            end_chunk();
            part_ = Part::Head;
        }
    }
}

// Every chunk's data updates the CRC, but only IDAT data is inflated into the discarded scratch.
// The loop stops when the stream has ended with the input used up, when the input is used up and
// the output was not filled, or when nothing moved. With data_bytes_ 1000, reaching 1001 inflated
// bytes fails.
void PngFileCheck::take_data(std::span<const uint8_t> bytes) {
    crc_ = libdeflate_crc32(crc_, bytes.data(), bytes.size());
    if (!image_data_) return;
    if (!inflater_.ready()) {
        problem_ = "out of memory";
        return;
    }
    // The inflated bytes are only counted; ISA-L keeps the history it needs.
    std::array<uint8_t, std::size_t(1) << 16> scratch;
    while (problem_.empty()) {
        std::size_t written = 0;
        const std::span<const uint8_t> before = bytes;
        const InflateStatus status = inflater_.inflate(bytes, scratch, written);
        inflated_ += written;
        if (status == InflateStatus::Damaged) problem_ = inflater_.problem();
        if (data_bytes_ > 0 && inflated_ > data_bytes_) problem_ = kPngDataTooLong;
        if (status == InflateStatus::End && bytes.empty()) break;
        if (bytes.empty() && written < scratch.size()) break;  // wants more input
        if (written == 0 && bytes.size() == before.size()) break;
    }
}

void PngFileCheck::end_chunk() {
    // small_ now holds the CRC that was just read.
    if (!crc_matches(type_.data(), crc_, be32(small_.data()))) {
        problem_ = bad_crc(type_.data());
        return;
    }
    if (image_data_) {
        seen_data_ = true;
        return;
    }
    after_data_ = seen_data_;
    if (!is_type(type_.data(), "IEND")) return;
    if (!seen_data_)
        problem_ = "it has no image data";
    else if (!inflater_.ended() || (data_bytes_ > 0 && inflated_ < data_bytes_))
        problem_ = kPngDataCutShort;
    done_ = true;
}

}  // namespace engine
