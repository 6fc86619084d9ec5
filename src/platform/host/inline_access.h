// The seam's byte accesses and port output on the adapter model, inline: the planar writer
// makes one of each for every pixel, and these reach the model's short ways without a call.
#pragma once

#include <stdint.h>

#include "platform/host/model/io_ports.h"
#include "platform/host/model/memory_map.h"
#include "platform/host/running_machine.h"
#include "platform/vga_registers.h"

// Every port output but the Bit Mask's is decoded in full (model/io_ports.h).

// The machine of the segment in force: started by then, so the accesses need not ask.
inline Machine* segmentMachine = nullptr;

inline void portOut16(uint16_t port, uint16_t value) {
    Machine& m = machine();
    // The Bit Mask, which the planar writer sets for every pixel, routes nothing.
    bool bitMaskOutput = port == VgaPort::graphicsIndex && (value & 0x0F) == m.bitMaskIndexDecoded;
    if (__builtin_expect(!bitMaskOutput, 0)) {
        portOutDecoded(m, port, value);
        return;
    }
    // The index is the Bit Mask's, as only that matched.
    m.graphics.writeBitMask(static_cast<uint8_t>(value >> 8));
}

inline void farUseSegment(uint16_t segment) {
    segmentMachine = &machine();
    useSegment(*segmentMachine, segment);
}

inline uint8_t farReadAt(uint16_t offset) { return cpuReadAt(*segmentMachine, offset); }

inline void farWriteAt(uint16_t offset, uint8_t value) { cpuWriteAt(*segmentMachine, offset, value); }

inline uint16_t bytesBeforeValue(const uint8_t* bytes, uint16_t count, uint8_t value) {
    const void* found = __builtin_memchr(bytes, value, count);
    return found != nullptr ? static_cast<uint16_t>(static_cast<const uint8_t*>(found) - bytes) : count;
}

// Eight bytes at a time while they all match, then byte by byte.
inline uint16_t bytesOfValue(const uint8_t* bytes, uint16_t count, uint8_t value) {
    const uint64_t eight = 0x0101010101010101ull * value;
    uint16_t n = 0;
    for (uint64_t word; n + 8 <= count; n = static_cast<uint16_t>(n + 8)) {
        __builtin_memcpy(&word, bytes + n, sizeof word);
        if (word != eight) break;
    }
    while (n < count && bytes[n] == value) ++n;
    return n;
}
