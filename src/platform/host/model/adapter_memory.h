// Adapter memory: four bit planes and their latches, reached by the CPU at an adapter address
// (the window's start plus the offset within it).
#pragma once

#include <stdint.h>

#include <stdlib.h>

#include <memory>

#include "graphics_controller.h"

// The chain-4 view below reads the plane words as bytes, plane p of a word at its byte p.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "plane words are laid out little-endian");

// How CPU addresses meet the planes: planar (one address, four planes under the map mask) or
// chain-4 (address bits 0-1 pick the plane), which is also the linear byte view SVGA chips
// give in their packed-pixel modes.
enum class Addressing { planar, chain4 };

class VideoMemory {
public:
    VideoMemory() { allocate(256 * 1024); }
    // Sizes are powers of two of at least 64 KB; the planes share the total evenly.
    void resize(uint32_t totalBytes);
    void clear();
    uint32_t totalBytes() const { return size_; }
    // Sizes are powers of two, so wrapping an address is a mask.
    uint32_t addressMask() const { return totalBytes() - 1; }

    // A CPU read: loads all four latches from the plane offset, or from the chained address's
    // plane offset; the byte it answers is the caller's to pick (read mode, chained plane).
    PlaneWord loadLatches(uint32_t offset) {
        latches_ = words_[offset & offsetMask()];
        return latches_;
    }
    // A CPU write of the pipeline's four plane bytes to a plane offset, into the planes whose
    // bit is set in `planes` (the Map Mask, or in chain-4 the address's plane under it).
    void store(uint32_t offset, PlaneWord value, uint8_t planes) {
        written_ = true;
        PlaneWord& word = words_[offset & offsetMask()];
        PlaneWord enabled = colourPlanes[planes & 0x0F];
        word = (word & ~enabled) | (value & enabled);
    }
    // For the planar routes, whose offsets lie within the planes, so need no wrapping: a read
    // as above, and a write with every plane enabled. The write route marks the memory as
    // written when it opens rather than at each store.
    PlaneWord loadLatchesWithin(uint32_t offset) { return loadLatchesFrom(wordAt(offset)); }
    void storeAllWithin(uint32_t offset, PlaneWord value) { *wordAt(offset) = value; }
    // The same at a word found once for a whole route (valid until the memory is made anew).
    PlaneWord* wordAt(uint32_t offset) const { return &words_[offset]; }
    PlaneWord loadLatchesFrom(const PlaneWord* word) {
        latches_ = *word;
        return latches_;
    }
    void markWritten() { written_ = true; }
    uint32_t planeBytes() const { return offsetMask_ + 1; }

    // A run of CPU bytes into the chained view with all planes enabled and the pipeline
    // passing bytes through: the same result as one write per byte, as a block move.
    void writeChainedBlock(uint32_t address, const uint8_t* source, uint32_t count);
    void fillChainedBlock(uint32_t address, uint8_t value, uint32_t count);
    // A run of plane offsets that each take the same four plane bytes, under the map mask.
    void fillPlanarBlock(uint32_t offset, PlaneWord value, uint8_t mapMask, uint32_t count);

    // Looking without touching the latches.
    uint8_t peekPlane(int plane, uint32_t offset) const {
        return planeByte(words_[offset & offsetMask()], plane);
    }
    uint8_t peekLinear(uint32_t address) const { return bytes()[address & addressMask()]; }
    // The same for a run: `count` bytes of the linear view, and the values of `count` planar
    // pixels from the leftmost of the byte at a plane offset, each its four planes' bits.
    void peekLinearRun(uint32_t address, uint8_t* out, uint32_t count) const;
    void peekPlanarPixels(uint32_t offset, uint8_t* out, uint32_t count) const;
    PlaneWord latches() const { return latches_; }

private:
    uint32_t offsetMask() const { return offsetMask_; }
    uint8_t* bytes() const { return reinterpret_cast<uint8_t*>(words_.get()); }

    // Zeroed by calloc, which hands large blocks over as fresh pages: a clear costs nothing
    // until the memory is touched again.
    void allocate(uint32_t totalBytes);
    // Word o holds the four planes' bytes at plane offset o.
    std::unique_ptr<PlaneWord[], void (*)(void*)> words_{nullptr, free};
    uint32_t size_ = 0;
    uint32_t offsetMask_ = 0;  // the bytes of one plane less one, as plane offsets wrap
    bool written_ = false;  // anything stored since the last clear
    PlaneWord latches_ = 0;
};
