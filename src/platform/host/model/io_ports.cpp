// Port writes: the index/data pairs of the sequencer and graphics controller, the DAC and
// the attribute controller. Ports the model does not know take the byte and do nothing.
#include "io_ports.h"

#include "memory_map.h"

namespace {

void portOut8(Machine& m, uint16_t port, uint8_t value) {
    if (!m.decodesAdapterPorts()) return;
    switch (port) {
        case VgaPort::sequencerIndex: m.sequencer.writeIndex(value); break;
        case VgaPort::sequencerData: m.sequencer.writeData(value); break;
        case VgaPort::graphicsIndex: m.graphics.writeIndex(value); break;
        case VgaPort::graphicsData: m.graphics.writeData(value); break;
        // Most VGAs take a write to 3C1h as one to 3C0h, so a 16-bit output sets a register.
        case VgaPort::attributeController:
        case VgaPort::attributeController + 1: m.attributes.write(value); break;
        case VgaPort::dacWriteIndex:
            if (m.hasVgaRegisters()) m.dac.setWriteIndex(value);
            break;
        case VgaPort::dacData:
            if (m.hasVgaRegisters()) m.dac.writeData(value);
            break;
        default: break;
    }
}

}  // namespace

// Two byte outputs, low byte first. A sequencer or graphics controller register may change
// how planar accesses are routed.
void portOutDecoded(Machine& m, uint16_t port, uint16_t value) {
    portOut8(m, port, static_cast<uint8_t>(value));
    portOut8(m, static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    if (port == VgaPort::sequencerIndex || port == VgaPort::graphicsIndex ||
        port == VgaPort::sequencerData || port == VgaPort::graphicsData) {
        routeAccesses(m);
    }
}
