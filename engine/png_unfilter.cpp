// Row filters of PNG image data. Each filter adds a predictor to every byte; the predictors
// look at the byte `pixel_bytes` to the left and at the byte above.
#include "engine/png_unfilter.h"

#include <array>
#include <bit>
#include <cstdlib>

namespace engine {

namespace {

// The pixel on the left stays in registers: reading it back from the row just written would
// wait for each store.
template <std::size_t PixelBytes>
void undo_sub(uint8_t* row, std::size_t size) {
    std::array<uint8_t, PixelBytes> left{};
    std::size_t i = 0;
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
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const uint8_t high = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = high;
    }
}

}  // namespace engine
