// The seam's byte accesses and port output on the adapter model, inline: the planar writer
// makes one of each for every pixel, and these reach the model's short ways without a call.
#pragma once

#include <stdint.h>

#include "platform/host/model/memory_map.h"
#include "platform/vga_registers.h"

// Every port output but the Bit Mask's: decoded byte by byte, the routes worked out again.
void portOutDecoded(Machine& m, uint16_t port, uint16_t value);

// Where the segment that farReadAt and farWriteAt reach begins: the segment register's value
// times 16, as the CPU keeps it.
inline uint32_t segmentBase = 0;

inline void portOut16(uint16_t port, uint16_t value) {
    Machine& m = machine();
    // The Bit Mask, which the planar writer sets for every pixel, routes nothing.
    constexpr uint8_t bitMask = static_cast<uint8_t>(GraphicsRegister::BitMask);
    if (port == VgaPort::graphicsIndex && (value & 0x0F) == bitMask && m.decodesAdapterPorts()) {
        m.graphics.writeIndex(static_cast<uint8_t>(value));
        m.graphics.writeData(static_cast<uint8_t>(value >> 8));
        return;
    }
    portOutDecoded(m, port, value);
}

inline void farUseSegment(uint16_t segment) { segmentBase = static_cast<uint32_t>(segment) << 4; }

// Addresses wrap at 1 MB, as an 8086's do.
inline uint8_t farReadAt(uint16_t offset) {
    return cpuReadByte(machine(), (segmentBase + offset) & 0xFFFFF);
}

inline void farWriteAt(uint16_t offset, uint8_t value) {
    cpuWriteByte(machine(), (segmentBase + offset) & 0xFFFFF, value);
}
