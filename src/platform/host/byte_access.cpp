// The seam's byte accesses and port output on the running machine. They are out of line so
// that the portable code sees none of the model; the program is linked with link-time
// optimisation, which inlines them into the planar writer again.
#include "platform/platform.h"

#include "platform/host/model/io_ports.h"
#include "platform/host/model/memory_map.h"
#include "platform/host/running_machine.h"
#include "platform/vga_registers.h"

// Every port output but the Bit Mask's is decoded in full (model/io_ports.h).

// Inlined where the link sees their callers' code; a compile alone cannot, and GCC says so.
#pragma GCC diagnostic ignored "-Wattributes"

namespace {
// The machine of the segment in force: started by then, so the accesses need not ask.
Machine* segmentMachine = nullptr;
}  // namespace

[[gnu::always_inline]] void portOut16(uint16_t port, uint16_t value) {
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

[[gnu::always_inline]] void farUseSegment(uint16_t segment) {
    segmentMachine = &machine();
    useSegment(*segmentMachine, segment);
}

[[gnu::always_inline]] uint8_t farReadAt(uint16_t offset) { return cpuReadAt(*segmentMachine, offset); }

[[gnu::always_inline]] void farWriteAt(uint16_t offset, uint8_t value) { cpuWriteAt(*segmentMachine, offset, value); }
