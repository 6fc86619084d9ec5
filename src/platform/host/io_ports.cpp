// Port writes: the index/data pairs of the sequencer and graphics controller, the DAC and
// the attribute controller. Ports the model does not know take the byte and do nothing.
#include "platform/platform.h"

#include "platform/host/model/machine.h"

namespace {

// A card without EGA registers decodes none of these ports.
void portOut8(Machine& m, uint16_t port, uint8_t value) {
    if (m.profile.base == BaseAdapter::none) return;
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

// Two byte outputs, low byte first; out of line, so that the planar writer's case below
// stays a few instructions.
[[gnu::noinline]] void portOutPair(Machine& m, uint16_t port, uint16_t value) {
    portOut8(m, port, static_cast<uint8_t>(value));
    portOut8(m, static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

}  // namespace

void portOutModel(uint16_t port, uint16_t value) {
    Machine& m = machine();
    // The planar writer's Bit Mask word for every pixel: index and data in one step.
    if (port == VgaPort::graphicsIndex && m.profile.base != BaseAdapter::none) {
        m.graphics.writeIndex(static_cast<uint8_t>(value));
        m.graphics.writeData(static_cast<uint8_t>(value >> 8));
        return;
    }
    portOutPair(m, port, value);
}
