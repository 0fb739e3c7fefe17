#include "engine/working_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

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

void UnmapPages::operator()(std::byte* block) const { ::munmap(block, size); }

PageBlock allocate_pages(std::size_t bytes) {
    const bool huge = bytes >= kHugePageBytes / 2;
    const std::size_t size = round_up(std::max<std::size_t>(bytes, 1),
                                      huge ? kHugePageBytes : std::size_t(::sysconf(_SC_PAGESIZE)));
    std::byte* const block = huge ? map_huge_pages(size) : map_pages(size);
    return PageBlock(block, UnmapPages{block ? size : 0});
}

}  // namespace engine
