// Global memory blocks, named by small handles (1..65535) so that a handle fits the 16-bit half
// of a DDE message's lParam. Blocks are zero-filled; "moveable" blocks never move here.
#include <memory>
#include <new>
#include <vector>

#include "kernel/kernel.h"

namespace win {

namespace {

constexpr size_t MAX_BLOCKS = 0xFFFF;
constexpr size_t MAX_BLOCK_BYTES = size_t(1) << 30;

struct Block {
    std::unique_ptr<unsigned char[]> data;  // null = free slot
    size_t size = 0;
    int locks = 0;
};

std::vector<Block>& Blocks() {
    static std::vector<Block> blocks;
    return blocks;
}

Block* Find(HGLOBAL handle) {
    uintptr_t index = reinterpret_cast<uintptr_t>(handle);
    if (index == 0 || index > Blocks().size()) return nullptr;
    Block& block = Blocks()[index - 1];
    return block.data ? &block : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    if (bytes > MAX_BLOCK_BYTES) return nullptr;
    auto& blocks = Blocks();
    size_t index = 0;
    while (index < blocks.size() && blocks[index].data) ++index;
    if (index == blocks.size()) {
        if (blocks.size() >= MAX_BLOCKS) return nullptr;
        blocks.emplace_back();
    }
    // A zero-byte block still gets storage, so that its handle stays valid.
    std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[bytes ? bytes : 1]());
    if (!data) return nullptr;
    blocks[index] = Block{std::move(data), bytes, 0};
    return reinterpret_cast<HGLOBAL>(uintptr_t(index + 1));
}

void* GlobalLock(HGLOBAL handle) {
    Block* block = Find(handle);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->data.get();
}

// TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL handle) {
    Block* block = Find(handle);
    if (block == nullptr || block->locks == 0) return FALSE;
    return --block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    Block* block = Find(handle);
    if (block == nullptr) return handle;
    *block = Block{};
    return nullptr;
}

size_t GlobalSize(HGLOBAL handle) {
    const Block* block = Find(handle);
    return block != nullptr ? block->size : 0;
}

}  // namespace win
