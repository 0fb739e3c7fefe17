#include "engine/working_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
constexpr std::size_t kCacheLine = 64;

std::size_t round_up(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

std::byte* map_pages(std::size_t bytes) {
    void* block =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<std::byte*>(block);
}

// `bytes` (a multiple of the huge page) on a huge-page boundary: the system gives huge pages only
// to whole, aligned 2 MB stretches of a mapping.
std::byte* map_huge_pages(std::size_t bytes) {
    std::byte* const reserved = map_pages(bytes + kHugePageBytes);
    if (reserved == nullptr) return nullptr;
    const std::size_t lead = round_up(reinterpret_cast<std::uintptr_t>(reserved), kHugePageBytes) -
                             reinterpret_cast<std::uintptr_t>(reserved);
    std::byte* const block = reserved + lead;
    if (lead != 0) ::munmap(reserved, lead);
    ::munmap(block + bytes, kHugePageBytes - lead);
    // Only a request: where huge pages are off or none is free, the block stays in small pages.
    (void)::madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

}  // namespace

void ReleasePageBlock::operator()(std::byte* block) const {
    if (size == 0)
        std::free(block);
    else
        ::munmap(block, size);
}

PageBlock allocate_pages(std::size_t bytes) {
    if (bytes < kHugePageBytes / 2) {
        // A small block comes from the allocator, which hands the pages of the last job's block
        // to the next one: an animation makes a job per frame, and fresh pages for each would
        // cost more than clearing the old ones.
        const std::size_t size = round_up(std::max<std::size_t>(bytes, 1), kCacheLine);
        auto* const block = static_cast<std::byte*>(std::aligned_alloc(kCacheLine, size));
        if (block != nullptr) std::memset(block, 0, size);
        return PageBlock(block, ReleasePageBlock{0});
    }
    const std::size_t size = round_up(bytes, kHugePageBytes);
    std::byte* const block = map_huge_pages(size);
    return PageBlock(block, ReleasePageBlock{block ? size : 0});
}

}  // namespace engine
