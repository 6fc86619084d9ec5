// The attribute controller: sixteen palette registers, overscan and the colour select bits
// that turn a 4-bit pixel into a DAC index (on the EGA, straight into a colour).
#pragma once

#include <stdint.h>

#include "adapter_registers.h"

constexpr int paletteRegisterCount = 16;
constexpr int attributeRegisterCount = 0x15;

struct AttributeController {
    uint8_t index = 0;
    bool expectingData = false;  // the index/data flip-flop of port 3C0h
    uint8_t registers[attributeRegisterCount] = {};

    // Port 3C0h: the first write of a pair is the index, the second the data.
    void write(uint8_t value);
    uint8_t reg(AttributeRegister r) const { return registers[static_cast<uint8_t>(r)]; }
    void set(AttributeRegister r, uint8_t value) { registers[static_cast<uint8_t>(r)] = value; }

    uint8_t palette(int i) const { return registers[i & 0x0F] & 0x3F; }
    void setPalette(int i, uint8_t value) { registers[i & 0x0F] = value & 0x3F; }
    uint8_t planeEnable() const { return reg(AttributeRegister::ColorPlaneEnable) & 0x0F; }
    // The DAC index of a 4-bit pixel: palette register bits 0-5, with bits 4-5 from Color
    // Select when Mode Control bit 7 asks for it, and bits 6-7 always from Color Select.
    uint8_t dacIndex(uint8_t pixel) const;
};
