// Sizes of the job's working blocks. The job owns the blocks; the readers and writers take spans
// of them and rely on these sizes. They hold the widest accepted line in every pixel format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/settings.h"

namespace engine {

inline constexpr int kMaxImageWidth = 8191;
inline constexpr int kMaxImageHeight = 32767;

// Image line: one raw file line, read or assembled; 8191 pixels of 4 bytes (32-bit Targa).
inline constexpr std::size_t kImageLineBytes = std::size_t(kMaxImageWidth) * 4;
// Overlay array (depth line) and line array (output line): width + pattern width 16-bit entries,
// which also covers the lead-in plus a BMP row rounded up to 8 pixels.
inline constexpr std::size_t kOverlayEntries = std::size_t(kMaxImageWidth) + kMaxPatternWidth;
inline constexpr std::size_t kLineArrayEntries = std::size_t(kMaxImageWidth) + kMaxPatternWidth;

// A block of `count` zeroed entries, or null when the memory cannot be had.
template <class T>
std::unique_ptr<T[]> allocate_zeroed(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

}  // namespace engine
