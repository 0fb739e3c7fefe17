// Sizes of the job's working blocks. The job owns the blocks; the readers and writers take spans
// of them and rely on these sizes. They hold the widest accepted line in every pixel format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "engine/settings.h"

namespace engine {

inline constexpr int kMaxImageWidth = 8191;
inline constexpr int kMaxImageHeight = 32767;

// Image line: one raw file line, read or assembled; 8191 pixels of 4 bytes (32-bit Targa).
inline constexpr std::size_t kImageLineBytes = std::size_t(kMaxImageWidth) * 4;
// Overlay array (the longest depth line): width + pattern width 16-bit entries, which also
// covers the lead-in plus a BMP row rounded up to 8 pixels.
inline constexpr std::size_t kOverlayEntries = std::size_t(kMaxImageWidth) + kMaxPatternWidth;

struct ReleaseBlock {
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using ZeroedBlock = std::unique_ptr<T[], ReleaseBlock>;

// A block of `count` zeroed entries, or null when the memory cannot be had. Memory fresh from the
// system is zero already and is not written here, so a page of it costs nothing until it is
// used.
template <class T>
ZeroedBlock<T> allocate_zeroed(std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    return ZeroedBlock<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

// A zeroed block for the line loop's working memory, starting on a cache line. The first touch of
// every fresh page costs the process a fault, and on some virtual machines a costly one, so a
// block of a megabyte or more is whole pages straight from the system, asked for in 2 MB pages
// where the system grants them: one fault in place of 512. A smaller block comes from the
// allocator, which reuses the pages of blocks released before.
struct ReleasePageBlock {
    std::size_t size = 0;  // of the mapping; 0: the block came from the allocator
    void operator()(std::byte* block) const;
};
using PageBlock = std::unique_ptr<std::byte[], ReleasePageBlock>;

// Null when the memory cannot be had.
PageBlock allocate_pages(std::size_t bytes);

}  // namespace engine
