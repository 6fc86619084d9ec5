// The CPU side of adapter memory: latch loading on reads, the write pipeline per plane.
#include "video_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void VideoMemory::allocate(uint32_t totalBytes) {
    bytes_.reset(static_cast<uint8_t*>(calloc(totalBytes, 1)));
    if (!bytes_) {
        fprintf(stderr, "gifview: no memory for the adapter's %u bytes\n", totalBytes);
        exit(2);
    }
    size_ = totalBytes;
    written_ = false;
}

void VideoMemory::resize(uint32_t totalBytes) {
    allocate(totalBytes);
    latches_ = {};
}

// A mode set clears memory every time; most of the time nothing was written since the last.
void VideoMemory::clear() {
    if (written_) allocate(size_);
}

uint8_t& VideoMemory::at(int plane, uint32_t offset) {
    return bytes_[((offset * planeCount) & addressMask()) + (plane & 3)];
}

uint8_t VideoMemory::peekPlane(int plane, uint32_t offset) const {
    return bytes_[((offset * planeCount) & addressMask()) + (plane & 3)];
}

uint8_t VideoMemory::peekLinear(uint32_t address) const { return bytes_[address & addressMask()]; }

PlaneBytes VideoMemory::loadLatches(uint32_t offset) {
    std::memcpy(latches_.plane, &bytes_[(offset * planeCount) & addressMask()], planeCount);
    return latches_;
}

uint8_t VideoMemory::cpuRead(uint32_t address, Addressing addressing,
                             const GraphicsController& graphics) {
    if (addressing == Addressing::chain4) {
        return loadLatches(address >> 2).plane[address & 3];
    }
    PlaneBytes latches = loadLatches(address);
    if (graphics.readMode() == 1) return graphics.compareColours(latches);
    return latches.plane[graphics.readMap()];
}

void VideoMemory::cpuWrite(uint32_t address, uint8_t value, Addressing addressing,
                           const Sequencer& sequencer, const GraphicsController& graphics) {
    written_ = true;
    uint8_t planes = sequencer.mapMask();
    if (addressing == Addressing::planar && graphics.writeMode() == 2 && graphics.function() == 0) {
        writeMode2(address, value, planes, graphics.bitMask());
        return;
    }
    uint32_t offset = address;
    if (addressing == Addressing::chain4) {
        planes &= static_cast<uint8_t>(1u << (address & 3));
        offset = address >> 2;
    }
    PlaneBytes result = graphics.writePlanes(value, latches_);
    for (int p = 0; p < planeCount; ++p) {
        if (((planes >> p) & 1) != 0) at(p, offset) = result.plane[p];
    }
}

void VideoMemory::writeChainedBlock(uint32_t address, const uint8_t* source, uint32_t count) {
    written_ = true;
    while (count > 0) {
        uint32_t at = address & addressMask();
        uint32_t n = std::min(count, totalBytes() - at);
        std::memcpy(&bytes_[at], source, n);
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
        std::memset(&bytes_[at], value, n);
        address += n;
        count -= n;
    }
}

void VideoMemory::fillPlanarBlock(uint32_t offset, const PlaneBytes& planes, uint8_t mapMask,
                                  uint32_t count) {
    written_ = true;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* group = &bytes_[((offset + i) * planeCount) & addressMask()];
        for (int p = 0; p < planeCount; ++p) {
            if (((mapMask >> p) & 1) != 0) group[p] = planes.plane[p];
        }
    }
}

namespace {

// Byte p of the word for plane p, as the planes of one offset lie in memory.
uint32_t planeBytesFromBits(uint8_t bits) {
    uint32_t word = 0;
    for (int p = 0; p < planeCount; ++p) {
        if (((bits >> p) & 1) != 0) word |= 0xFFu << (8 * p);
    }
    return word;
}

struct PlaneWordTable {
    uint32_t words[16];
    PlaneWordTable() {
        for (uint8_t bits = 0; bits < 16; ++bits) words[bits] = planeBytesFromBits(bits);
    }
};

const PlaneWordTable planeWords;

}  // namespace

// Write mode 2 with the replace function, the planar writer's every pixel: colour bit p fills
// plane p's byte, the Bit Mask picks the pixels it reaches, the latches give the others and
// the Map Mask the planes written. All four planes at once, as one word.
void VideoMemory::writeMode2(uint32_t offset, uint8_t colour, uint8_t mapMask, uint8_t bitMask) {
    uint8_t* group = &bytes_[(offset * planeCount) & addressMask()];
    uint32_t latches, old;
    std::memcpy(&latches, latches_.plane, sizeof latches);
    std::memcpy(&old, group, sizeof old);
    uint32_t bits = bitMask * 0x01010101u;
    uint32_t result = (planeWords.words[colour & 0x0F] & bits) | (latches & ~bits);
    uint32_t enabled = planeWords.words[mapMask & 0x0F];
    uint32_t updated = (old & ~enabled) | (result & enabled);
    std::memcpy(group, &updated, sizeof updated);
}
