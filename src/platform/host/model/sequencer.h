// The VGA sequencer: which planes a CPU write reaches and how CPU addresses meet the planes.
#pragma once

#include <stdint.h>

#include "adapter_registers.h"

struct Sequencer {
    uint8_t index = 0;
    uint8_t registers[8] = {};

    void writeIndex(uint8_t value) { index = value & 0x07; }
    void writeData(uint8_t value) { registers[index] = value; }
    uint8_t reg(SequencerRegister r) const { return registers[static_cast<uint8_t>(r)]; }
    void set(SequencerRegister r, uint8_t value) { registers[static_cast<uint8_t>(r)] = value; }

    // Map Mask bits 0-3 enable the planes a CPU write reaches.
    uint8_t mapMask() const { return reg(SequencerRegister::MapMask) & 0x0F; }
    // Memory Mode bit 3: address bits 0-1 pick the plane, the rest the byte within it.
    bool chain4() const { return (reg(SequencerRegister::MemoryMode) & 0x08) != 0; }
};
