// The heap: the space between the end of the BSS and the bottom of the stack, handed out in
// blocks with a 4-byte header. A request that does not fit gives null, never a block that
// reaches into the stack.
#include <stddef.h>
#include <stdint.h>

#include "../platform.h"
#include "dos.h"
#include "include/stdlib.h"
#include "include/string.h"

namespace {

struct BlockHeader {
    uint16_t sizeBytes;  // the whole block, header included; a multiple of 4
    uint16_t inUse;
};

constexpr uint16_t headerBytes = sizeof(BlockHeader);
constexpr uint16_t smallestBlockBytes = headerBytes + 4;

// Blocks lie back to back from heapBase to heapTop; above heapTop, up to heapLimit, is
// space not yet handed out.
uint16_t heapBase;
uint16_t heapTop;
uint16_t heapLimit;

// Set by a request that could not be met; platformHeapRanShort takes it.
bool requestRefused = false;

void* refused() {
    requestRefused = true;
    return nullptr;
}

BlockHeader* blockAt(uint16_t address) { return reinterpret_cast<BlockHeader*>(address); }
uint16_t addressOf(const void* p) { return nearAddress(p); }
void* payloadOf(uint16_t block) { return reinterpret_cast<void*>(block + headerBytes); }

// The block size for a request, or 0 when no block of the heap can be that large.
uint16_t blockBytesFor(size_t requestBytes) {
    if (requestBytes > 0xFFF0u) return 0;
    uint32_t bytes = (static_cast<uint32_t>(requestBytes) + headerBytes + 3) & ~3u;
    if (bytes < smallestBlockBytes) bytes = smallestBlockBytes;
    return static_cast<uint16_t>(bytes);
}

// Merges the free blocks that follow a block into it. A free block that then reaches the top
// gives its space back to the unused region.
void absorbFreeSuccessors(uint16_t block) {
    BlockHeader* header = blockAt(block);
    for (;;) {
        uint16_t next = block + header->sizeBytes;
        if (next >= heapTop || blockAt(next)->inUse) break;
        header->sizeBytes += blockAt(next)->sizeBytes;
    }
}

// Cuts the tail of a block off as a free block when it is large enough to be one.
void splitBlock(uint16_t block, uint16_t keepBytes) {
    BlockHeader* header = blockAt(block);
    uint16_t restBytes = header->sizeBytes - keepBytes;
    if (restBytes < smallestBlockBytes) return;
    header->sizeBytes = keepBytes;
    BlockHeader* rest = blockAt(block + keepBytes);
    rest->sizeBytes = restBytes;
    rest->inUse = 0;
}

// Takes fresh space above the top, if it stays below the stack.
uint16_t takeFromTop(uint16_t bytes) {
    if (static_cast<uint32_t>(heapTop) + bytes > heapLimit) return 0;
    uint16_t block = heapTop;
    heapTop += bytes;
    blockAt(block)->sizeBytes = bytes;
    blockAt(block)->inUse = 1;
    return block;
}

void lowerTopOverFreeBlock(uint16_t block) {
    if (block + blockAt(block)->sizeBytes == heapTop && !blockAt(block)->inUse) heapTop = block;
}

}  // namespace

void heapInitialise(uint16_t first, uint16_t limit) {
    heapBase = first;
    heapTop = first;
    heapLimit = limit;
}

int16_t platformHeapRanShort() {
    bool refusedSince = requestRefused;
    requestRefused = false;
    return refusedSince ? 1 : 0;
}

extern "C" void* malloc(size_t size) {
    uint16_t bytes = blockBytesFor(size);
    if (bytes == 0) return refused();
    for (uint16_t block = heapBase; block < heapTop;) {
        BlockHeader* header = blockAt(block);
        if (!header->inUse) {
            absorbFreeSuccessors(block);
            if (block + header->sizeBytes == heapTop) {
                heapTop = block;
                break;
            }
            if (header->sizeBytes >= bytes) {
                splitBlock(block, bytes);
                header->inUse = 1;
                return payloadOf(block);
            }
        }
        block += header->sizeBytes;
    }
    uint16_t block = takeFromTop(bytes);
    return block ? payloadOf(block) : refused();
}

extern "C" void free(void* payload) {
    if (!payload) return;
    uint16_t block = addressOf(payload) - headerBytes;
    blockAt(block)->inUse = 0;
    absorbFreeSuccessors(block);
    lowerTopOverFreeBlock(block);
}

extern "C" void* realloc(void* payload, size_t size) {
    if (!payload) return malloc(size);
    uint16_t bytes = blockBytesFor(size);
    if (bytes == 0) return refused();
    uint16_t block = addressOf(payload) - headerBytes;
    BlockHeader* header = blockAt(block);
    absorbFreeSuccessors(block);
    if (header->sizeBytes >= bytes) {
        splitBlock(block, bytes);
        return payload;
    }
    if (block + header->sizeBytes == heapTop &&
        static_cast<uint32_t>(block) + bytes <= heapLimit) {
        heapTop = block + bytes;
        header->sizeBytes = bytes;
        return payload;
    }
    void* moved = malloc(size);
    if (!moved) return nullptr;
    memcpy(moved, payload, header->sizeBytes - headerBytes);
    free(payload);
    return moved;
}

extern "C" void* calloc(size_t count, size_t size) {
    if (size != 0 && count > 0xFFFFu / size) return refused();
    void* payload = malloc(count * size);
    if (payload) memset(payload, 0, count * size);
    return payload;
}

// Allocation with new never throws here: the program is built without exceptions, and a
// failed request gives null, which `new (noThrow)` callers test.
const NoThrow noThrow{};

void* operator new(size_t size) { return malloc(size); }
void* operator new[](size_t size) { return malloc(size); }
void* operator new(size_t size, const NoThrow&) noexcept { return malloc(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
