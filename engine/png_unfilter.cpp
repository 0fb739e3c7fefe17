// Row filters of PNG image data. Each filter adds a predictor to every byte; the predictors
// look at the byte `pixel_bytes` to the left and at the byte above.
#include "engine/png_unfilter.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

#if defined(__SSE2__)
// Each byte becomes its sum with every byte a whole number of pixels to its left in the register.
template <std::size_t PixelBytes>
requires(PixelBytes <= 4) __m128i prefix_sums(__m128i sum) {
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, PixelBytes));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 2 * PixelBytes));
    if constexpr (PixelBytes <= 2) sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 4 * PixelBytes));
    if constexpr (PixelBytes == 1) sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 8));
    return sum;
}

// The last pixel of `bytes` repeated across the register.
template <std::size_t PixelBytes>
requires(PixelBytes <= 4) __m128i last_pixel(__m128i bytes) {
    if constexpr (PixelBytes == 1) bytes = _mm_unpackhi_epi8(bytes, bytes);
    if constexpr (PixelBytes <= 2) {
        bytes = _mm_shufflehi_epi16(bytes, 0xFF);
        return _mm_unpackhi_epi64(bytes, bytes);
    }
    return _mm_shuffle_epi32(bytes, 0xFF);
}
#endif

// The pixel on the left stays in registers: reading it back from the row just written would
// wait for each store.
template <std::size_t PixelBytes>
void undo_sub(uint8_t* row, std::size_t size) {
    std::array<uint8_t, PixelBytes> left{};
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: their running sums by pixel, plus the pixel before them. Pixels
    // of 8 bytes gain nothing: the loop below already adds 8 bytes side by side. The pixel
    // before the next sixteen is this one plus the last of their own sums: one addition from
    // block to block, so the sums of the blocks after it can be made meanwhile.
    if constexpr (PixelBytes <= 4) {
        __m128i before = _mm_setzero_si128();
        for (; i + 16 <= size; i += 16) {
            auto* at = reinterpret_cast<__m128i*>(row + i);
            const __m128i sums = prefix_sums<PixelBytes>(_mm_loadu_si128(at));
            _mm_storeu_si128(at, _mm_add_epi8(sums, before));
            before = _mm_add_epi8(before, last_pixel<PixelBytes>(sums));
        }
        if (i > 0) std::memcpy(left.data(), row + i - PixelBytes, PixelBytes);
    }
#endif
    for (; i + PixelBytes <= size; i += PixelBytes) {
        for (std::size_t k = 0; k < PixelBytes; ++k) {
            left[k] = uint8_t(left[k] + row[i + k]);
            row[i + k] = left[k];
        }
    }
    for (std::size_t k = 0; i + k < size; ++k) row[i + k] = uint8_t(left[k] + row[i + k]);
}

void undo_sub_any(uint8_t* row, std::size_t size, std::size_t pixel_bytes) {
    // The common pixel sizes get loops of their own, which the compiler unrolls.
    switch (pixel_bytes) {
    case 1: undo_sub<1>(row, size); return;
    case 2: undo_sub<2>(row, size); return;
    case 4: undo_sub<4>(row, size); return;
    case 8: undo_sub<8>(row, size); return;
    default: break;
    }
    for (std::size_t i = pixel_bytes; i < size; ++i)
        row[i] = uint8_t(row[i] + row[i - pixel_bytes]);
}

uint8_t paeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left), to_up = std::abs(estimate - up),
              to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return uint8_t(left);
    return uint8_t(to_up <= to_up_left ? up : up_left);
}

}  // namespace

bool unfilter_png_row(uint8_t filter, std::span<uint8_t> row, const uint8_t* above,
                      std::size_t pixel_bytes) {
    uint8_t* bytes = row.data();
    const std::size_t size = row.size();
    switch (filter) {
    case kPngFilterNone: return true;
    case kPngFilterSub: undo_sub_any(bytes, size, pixel_bytes); return true;
    case kPngFilterUp:
        for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(bytes[i] + above[i]);
        return true;
    case kPngFilterAverage:
        for (std::size_t i = 0; i < size; ++i) {
            const int left = i >= pixel_bytes ? bytes[i - pixel_bytes] : 0;
            bytes[i] = uint8_t(bytes[i] + ((left + above[i]) >> 1));
        }
        return true;
    case kPngFilterPaeth:
        for (std::size_t i = 0; i < size; ++i) {
            const bool has_left = i >= pixel_bytes;
            bytes[i] = uint8_t(bytes[i] + paeth(has_left ? bytes[i - pixel_bytes] : 0, above[i],
                                                has_left ? above[i - pixel_bytes] : 0));
        }
        return true;
    default: return false;
    }
}

void big_endian_samples_to_host(std::span<uint8_t> samples) {
    if constexpr (std::endian::native == std::endian::big) return;
    uint8_t* bytes = samples.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= samples.size(); i += 16) {
        auto* at = reinterpret_cast<__m128i*>(bytes + i);
        const __m128i pairs = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_or_si128(_mm_slli_epi16(pairs, 8), _mm_srli_epi16(pairs, 8)));
    }
#endif
    for (; i + 1 < samples.size(); i += 2) {
        const uint8_t high = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = high;
    }
}

}  // namespace engine
