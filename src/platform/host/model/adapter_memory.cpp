// The CPU side of adapter memory: latch loading on reads, the write pipeline per plane.
#include "adapter_memory.h"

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

uint8_t VideoMemory::cpuReadOther(uint32_t address, Addressing addressing,
                                  const GraphicsController& graphics) {
    if (addressing == Addressing::chain4) {
        return loadLatches(address >> 2).plane[address & 3];
    }
    PlaneBytes latches = loadLatches(address);
    if (graphics.readMode() == 1) return graphics.compareColours(latches);
    return latches.plane[graphics.readMap()];
}

void VideoMemory::cpuWriteOther(uint32_t address, uint8_t value, Addressing addressing,
                                const Sequencer& sequencer, const GraphicsController& graphics) {
    written_ = true;
    uint8_t planes = sequencer.mapMask();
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

const uint32_t VideoMemory::planeWords[16] = {
    0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
    0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
};
