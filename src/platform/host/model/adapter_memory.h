// Adapter memory: four bit planes and their latches, reached by the CPU at an adapter address
// (the window's start plus the offset within it).
#pragma once

#include <stdint.h>

#include <stdlib.h>
#include <string.h>

#include <memory>

#include "graphics_controller.h"
#include "sequencer.h"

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

    // A CPU read: loads all four latches, then answers by read mode (or the chained plane).
    // The planar writer reads and writes every pixel, so its two cases are inline.
    uint8_t cpuRead(uint32_t address, Addressing addressing, const GraphicsController& graphics) {
        if (addressing == Addressing::planar && graphics.readMode() == 0) {
            const uint8_t* group = planeGroup(address);
            memcpy(latches_.plane, group, planeCount);
            return group[graphics.readMap()];
        }
        return cpuReadOther(address, addressing, graphics);
    }
    void cpuWrite(uint32_t address, uint8_t value, Addressing addressing, const Sequencer& sequencer,
                  const GraphicsController& graphics) {
        if (addressing == Addressing::planar && graphics.writeMode() == 2 && graphics.function() == 0) {
            writeMode2(address, value, sequencer.mapMask(), graphics.bitMask());
        } else {
            cpuWriteOther(address, value, addressing, sequencer, graphics);
        }
    }

    // A run of CPU bytes into the chained view with all planes enabled and the pipeline
    // passing bytes through: the same result as one cpuWrite per byte, as a block move.
    void writeChainedBlock(uint32_t address, const uint8_t* source, uint32_t count);
    void fillChainedBlock(uint32_t address, uint8_t value, uint32_t count);
    // A run of plane offsets that each take the same four plane bytes, under the map mask.
    void fillPlanarBlock(uint32_t offset, const PlaneBytes& planes, uint8_t mapMask, uint32_t count);

    // Looking without touching the latches.
    uint8_t peekPlane(int plane, uint32_t offset) const;
    uint8_t peekLinear(uint32_t address) const;
    const PlaneBytes& latches() const { return latches_; }

private:
    // Plane p of plane offset o is byte o * 4 + p, so the chain-4 view is the array itself.
    uint8_t& at(int plane, uint32_t offset);
    uint8_t* planeGroup(uint32_t offset) { return &bytes_[(offset * planeCount) & addressMask()]; }
    PlaneBytes loadLatches(uint32_t offset);
    uint8_t cpuReadOther(uint32_t address, Addressing addressing, const GraphicsController& graphics);
    void cpuWriteOther(uint32_t address, uint8_t value, Addressing addressing,
                       const Sequencer& sequencer, const GraphicsController& graphics);

    // Write mode 2 with the replace function: colour bit p fills plane p's byte, the Bit Mask
    // picks the pixels it reaches, the latches give the others and the Map Mask the planes
    // written. All four planes at once, as one word.
    void writeMode2(uint32_t offset, uint8_t colour, uint8_t mapMask, uint8_t bitMask) {
        written_ = true;
        uint8_t* group = planeGroup(offset);
        uint32_t latches, old;
        memcpy(&latches, latches_.plane, sizeof latches);
        memcpy(&old, group, sizeof old);
        uint32_t bits = bitMask * 0x01010101u;
        uint32_t result = (planeWords[colour & 0x0F] & bits) | (latches & ~bits);
        uint32_t enabled = planeWords[mapMask & 0x0F];
        uint32_t updated = (old & ~enabled) | (result & enabled);
        memcpy(group, &updated, sizeof updated);
    }
    // Byte p of entry b is FFh when bit p of b is set: four plane bytes from four bits.
    static const uint32_t planeWords[16];

    // Zeroed by calloc, which hands large blocks over as fresh pages: a clear costs nothing
    // until the memory is touched again.
    void allocate(uint32_t totalBytes);
    std::unique_ptr<uint8_t[], void (*)(void*)> bytes_{nullptr, free};
    uint32_t size_ = 0;
    bool written_ = false;  // anything stored since the last clear
    PlaneBytes latches_{};
};
