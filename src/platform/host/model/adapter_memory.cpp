// Adapter memory's storage, and the block moves of the screen fills and 256-colour copies.
#include "adapter_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void VideoMemory::allocate(uint32_t totalBytes) {
    words_.reset(static_cast<PlaneWord*>(calloc(totalBytes / planeCount, sizeof(PlaneWord))));
    if (!words_) {
        fprintf(stderr, "gifview: no memory for the adapter's %u bytes\n", totalBytes);
        exit(2);
    }
    size_ = totalBytes;
    offsetMask_ = totalBytes / planeCount - 1;
    written_ = false;
}

void VideoMemory::resize(uint32_t totalBytes) {
    allocate(totalBytes);
    latches_ = 0;
}

// A mode set clears memory every time; most of the time nothing was written since the last.
void VideoMemory::clear() {
    if (written_) allocate(size_);
}

void VideoMemory::writeChainedBlock(uint32_t address, const uint8_t* source, uint32_t count) {
    written_ = true;
    while (count > 0) {
        uint32_t at = address & addressMask();
        uint32_t n = std::min(count, totalBytes() - at);
        std::memcpy(bytes() + at, source, n);
        source += n;
        address += n;
        count -= n;
    }
}

void VideoMemory::fillChainedBlock(uint32_t address, uint8_t value, uint32_t count) {
    written_ = true;
    while (count > 0) {
        uint32_t at = address & addressMask();
        uint32_t n = std::min(count, totalBytes() - at);
        std::memset(bytes() + at, value, n);
        address += n;
        count -= n;
    }
}

void VideoMemory::fillPlanarBlock(uint32_t offset, PlaneWord value, uint8_t mapMask, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) store(offset + i, value, mapMask);
}
