// Undoing the per-row filters of PNG image data, for the parallel decoder of PNG sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

inline constexpr uint8_t kPngFilterNone = 0, kPngFilterSub = 1, kPngFilterUp = 2,
                         kPngFilterAverage = 3, kPngFilterPaeth = 4;

// True for the filters that do not look at the row above, where a run of rows may start
// independently of the rows before it.
constexpr bool png_filter_stands_alone(uint8_t filter) { return filter <= kPngFilterSub; }

// Undoes `filter` on one row in place: `row` holds the row as stored (without its filter byte),
// `above` the unfiltered row above it (zeros for the top row), of row.size() bytes;
// `pixel_bytes` (1..8) is the distance to the same byte of the pixel on the left. False for an
// unknown filter.
bool unfilter_png_row(uint8_t filter, std::span<uint8_t> row, const uint8_t* above,
                      std::size_t pixel_bytes);

// Turns 16-bit samples from the file's big-endian order into host order, in place.
void big_endian_samples_to_host(std::span<uint8_t> samples);

}  // namespace engine
