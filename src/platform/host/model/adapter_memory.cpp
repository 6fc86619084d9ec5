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

void VideoMemory::peekLinearRun(uint32_t address, uint8_t* out, uint32_t count) const {
    while (count > 0) {
        uint32_t at = address & addressMask();
        uint32_t n = std::min(count, totalBytes() - at);
        std::memcpy(out, bytes() + at, n);
        out += n;
        address += n;
        count -= n;
    }
}

namespace {

// Bit `bit` of each of the four plane bytes, gathered as a pixel value: plane p's bit lands
// at bit 24 + p of the product, and no two partial products meet.
inline uint8_t planarValue(PlaneWord planes, int bit) {
    return static_cast<uint8_t>((((planes >> bit) & 0x01010101u) * 0x01020408u) >> 24);
}

}  // namespace

void VideoMemory::peekPlanarPixels(uint32_t offset, uint8_t* out, uint32_t count) const {
    for (uint32_t x = 0; x < count; x += 8, ++offset) {
        PlaneWord planes = words_[offset & offsetMask()];
        uint32_t n = std::min<uint32_t>(8, count - x);
        for (uint32_t i = 0; i < n; ++i) out[x + i] = planarValue(planes, 7 - static_cast<int>(i));
    }
}

// A screen clear: every plane enabled and no wrap is a plain fill of words; otherwise each word
// keeps the planes the map mask leaves out.
void VideoMemory::fillPlanarBlock(uint32_t offset, PlaneWord value, uint8_t mapMask, uint32_t count) {
    if (count == 0) return;
    written_ = true;
    PlaneWord* words = words_.get();
    uint32_t mask = offsetMask();
    PlaneWord enabled = colourPlanes[mapMask & 0x0F];
    uint32_t start = offset & mask;
    if (enabled == everyPlane(0xFF) && count <= mask + 1 - start) {
        std::fill_n(words + start, count, value);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        PlaneWord& word = words[(offset + i) & mask];
        word = (word & ~enabled) | (value & enabled);
    }
}
