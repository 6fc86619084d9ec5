// Small helpers the model tests share: CPU accesses and register writes as a program makes them.
#pragma once

#include <stdint.h>

#include "platform/vga_registers.h"
#include "platform/video_bios.h"
#include "platform/host/adapter_model.h"
#include "platform/platform.h"

inline FarPointer at(uint16_t segment, uint16_t offset) { return {offset, segment}; }

inline void setGraphics(GraphicsRegister r, uint8_t value) {
    portOut16(VgaPort::graphicsIndex, graphicsWord(r, value));
}

inline void setSequencer(SequencerRegister r, uint8_t value) {
    portOut16(VgaPort::sequencerIndex,
              static_cast<uint16_t>(static_cast<uint8_t>(r) | (value << 8)));
}

inline uint16_t wordOf(const uint8_t* block, int offset) {
    return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

inline uint16_t farWord(FarPointer address) {
    uint8_t low = farReadByte(address);
    ++address.offset;
    return static_cast<uint16_t>(low | (farReadByte(address) << 8));
}

inline FarPointer farPointerIn(const uint8_t* block, int offset) {
    return {wordOf(block, offset), wordOf(block, offset + 2)};
}
