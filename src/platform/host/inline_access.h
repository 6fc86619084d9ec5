// The seam's byte accesses and port output on the adapter model, inline: the planar writer
// makes one of each for every pixel, and these reach the model's short ways without a call.
#pragma once

#include <stdint.h>

#include "platform/host/model/memory_map.h"
#include "platform/vga_registers.h"

// Every port output but the Bit Mask's: decoded byte by byte, the routes worked out again.
void portOutDecoded(Machine& m, uint16_t port, uint16_t value);

// The segment farReadAt and farWriteAt reach, as the CPU's segment register holds it.
inline uint16_t segmentInForce = 0;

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

inline void farUseSegment(uint16_t segment) { segmentInForce = segment; }

inline uint8_t farReadAt(uint16_t offset) {
    return cpuReadByte(machine(), linearAddress({offset, segmentInForce}));
}

inline void farWriteAt(uint16_t offset, uint8_t value) {
    cpuWriteByte(machine(), linearAddress({offset, segmentInForce}), value);
}
