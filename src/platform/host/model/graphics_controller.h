// The VGA graphics controller: the write pipeline from a CPU byte and the latches to four
// plane bytes, and the two read modes.
#pragma once

#include <stdint.h>

#include "adapter_registers.h"

struct PlaneBytes {
    uint8_t plane[planeCount];
};

struct GraphicsController {
    uint8_t index = 0;
    uint8_t registers[16] = {};

    void writeIndex(uint8_t value) { index = value & 0x0F; }
    void writeData(uint8_t value) { registers[index] = value; }
    uint8_t reg(GraphicsRegister r) const { return registers[static_cast<uint8_t>(r)]; }
    void set(GraphicsRegister r, uint8_t value) { registers[static_cast<uint8_t>(r)] = value; }

    uint8_t setReset() const { return reg(GraphicsRegister::SetReset) & 0x0F; }
    uint8_t enableSetReset() const { return reg(GraphicsRegister::EnableSetReset) & 0x0F; }
    // Data Rotate bits 0-2 rotate the CPU byte right, bits 3-4 pick replace/AND/OR/XOR.
    uint8_t rotateCount() const { return reg(GraphicsRegister::DataRotate) & 0x07; }
    uint8_t function() const { return (reg(GraphicsRegister::DataRotate) >> 3) & 0x03; }
    uint8_t readMap() const { return reg(GraphicsRegister::ReadMapSelect) & 0x03; }
    // Graphics Mode bits 0-1 select the write mode, bit 3 the read mode.
    uint8_t writeMode() const { return reg(GraphicsRegister::GraphicsMode) & 0x03; }
    uint8_t readMode() const { return (reg(GraphicsRegister::GraphicsMode) >> 3) & 0x01; }
    uint8_t bitMask() const { return reg(GraphicsRegister::BitMask); }
    uint8_t colorCompare() const { return reg(GraphicsRegister::ColorCompare) & 0x0F; }
    uint8_t colorDontCare() const { return reg(GraphicsRegister::ColorDontCare) & 0x0F; }

    // True when a CPU byte reaches the planes unchanged: write mode 0, no rotation, replace,
    // no set/reset and every bit enabled, as a mode set leaves the controller.
    bool passesBytesThrough() const {
        return writeMode() == 0 && rotateCount() == 0 && function() == 0 && enableSetReset() == 0 &&
               bitMask() == 0xFF;
    }
    // What each plane would take from one CPU write; the map mask decides which do.
    PlaneBytes writePlanes(uint8_t cpuByte, const PlaneBytes& latches) const;
    // The byte a CPU read returns in read mode 1: a bit per pixel matching Color Compare.
    uint8_t compareColours(const PlaneBytes& latches) const;
};
