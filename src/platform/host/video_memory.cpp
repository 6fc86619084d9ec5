// The CPU side of adapter memory: latch loading on reads, the write pipeline per plane.
#include "video_memory.h"

#include <algorithm>

void VideoMemory::resize(uint32_t totalBytes) {
    bytes_.assign(totalBytes, 0);
    latches_ = {};
}

void VideoMemory::clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

uint8_t& VideoMemory::at(int plane, uint32_t offset) {
    return bytes_[(offset % planeBytes()) * planeCount + (plane & 3)];
}

uint8_t VideoMemory::peekPlane(int plane, uint32_t offset) const {
    return bytes_[(offset % planeBytes()) * planeCount + (plane & 3)];
}

uint8_t VideoMemory::peekLinear(uint32_t address) const { return bytes_[address % totalBytes()]; }

PlaneBytes VideoMemory::loadLatches(uint32_t offset) {
    for (int p = 0; p < planeCount; ++p) latches_.plane[p] = at(p, offset);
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
    while (count > 0) {
        uint32_t at = address % totalBytes();
        uint32_t n = std::min(count, totalBytes() - at);
        std::copy(source, source + n, bytes_.begin() + at);
        source += n;
        address += n;
        count -= n;
    }
}

void VideoMemory::fillChainedBlock(uint32_t address, uint8_t value, uint32_t count) {
    while (count > 0) {
        uint32_t at = address % totalBytes();
        uint32_t n = std::min(count, totalBytes() - at);
        std::fill_n(bytes_.begin() + at, n, value);
        address += n;
        count -= n;
    }
}
