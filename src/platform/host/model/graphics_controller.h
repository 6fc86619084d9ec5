// The VGA graphics controller: the write pipeline from a CPU byte and the latches to four
// plane bytes, and the two read modes. The four plane bytes of one address travel together in
// one word, plane p in byte p, so that every stage of the pipeline works on all planes at once.
#pragma once

#include <stdint.h>

#include "adapter_registers.h"

// The Data Rotate function select that writes the data as it is.
constexpr uint8_t replaceFunction = 0;

// Four plane bytes of one address: plane p in bits 8p to 8p + 7.
using PlaneWord = uint32_t;

constexpr uint8_t planeByte(PlaneWord planes, int plane) {
    return static_cast<uint8_t>(planes >> (8 * (plane & 3)));
}
// The same byte in every plane.
constexpr PlaneWord everyPlane(uint8_t byte) { return byte * 0x01010101u; }

// Byte p of entry b is FFh when bit p of b is set: four plane bytes from four colour bits.
inline constexpr PlaneWord colourPlanes[16] = {
    0x00000000, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000, 0x00FF00FF, 0x00FFFF00, 0x00FFFFFF,
    0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF00FFFF, 0xFFFF0000, 0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF,
};

// Byte p of entry b is FFh when bit p of b is set, for every byte b: the planes a write mode
// 2 byte gives, its high four bits ignored, with no mask to take first.
inline constexpr struct ByteColourPlanes {
    PlaneWord planes[256];
    constexpr ByteColourPlanes() : planes() {
        for (int b = 0; b < 256; ++b) planes[b] = colourPlanes[b & 0x0F];
    }
} byteColourPlanes;

// The Bit Mask, which the planar writer sets for every pixel, is kept spread over the four
// planes, as the pipeline takes it; its byte is read from there. Neither it nor the index is
// stored as a byte: a byte store may alias anything, and the compiler would then read the
// model's routes and pointers again after every pixel's output.
struct GraphicsController {
    uint32_t index = 0;
    uint8_t registers[16] = {};

    void writeIndex(uint8_t value) { index = value & 0x0Fu; }
    void writeData(uint8_t value) { set(static_cast<GraphicsRegister>(index), value); }
    uint8_t reg(GraphicsRegister r) const {
        return r == GraphicsRegister::BitMask ? static_cast<uint8_t>(bitMaskPlanes_)
                                              : registers[static_cast<uint8_t>(r)];
    }
    void set(GraphicsRegister r, uint8_t value) {
        if (r == GraphicsRegister::BitMask) {
            bitMaskPlanes_ = everyPlane(value);
        } else {
            registers[static_cast<uint8_t>(r)] = value;
        }
    }
    // The index and the Bit Mask together, as one 16-bit output to the index port sets them.
    void writeBitMask(uint8_t value) {
        index = static_cast<uint8_t>(GraphicsRegister::BitMask);
        bitMaskPlanes_ = everyPlane(value);
    }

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

    // What each plane would take from one CPU write; the map mask decides which do. The one
    // pipeline for every write, whichever way it reaches the memory.
    PlaneWord writePlanes(uint8_t cpuByte, PlaneWord latches) const {
        switch (writeMode()) {
            case 0: return writeMode0(cpuByte, latches);
            case 1: return latches;
            case 2: return writeMode2(cpuByte, latches, function());
            default: return writeMode3(cpuByte, latches);
        }
    }
    // Write mode 0: the rotated CPU byte, or Set/Reset on the planes Enable Set/Reset picks.
    PlaneWord writeMode0(uint8_t cpuByte, PlaneWord latches) const {
        PlaneWord fromSetReset = colourPlanes[enableSetReset()];
        PlaneWord data = (everyPlane(rotated(cpuByte)) & ~fromSetReset) |
                         (colourPlanes[setReset()] & fromSetReset);
        return underBitMask(withLatches(function(), data, latches), latches, bitMask());
    }
    // Write mode 2: bit p of the CPU byte fills plane p's byte; no rotation. The function
    // select is given, so that a caller that knows it to be replace gets a short copy.
    PlaneWord writeMode2(uint8_t cpuByte, PlaneWord latches, uint8_t function) const {
        return underPlaneMask(withLatches(function, byteColourPlanes.planes[static_cast<size_t>(cpuByte)], latches), latches,
                              bitMaskPlanes_);
    }
    // Write mode 3: Set/Reset gives the data, the rotated CPU byte narrows the Bit Mask.
    PlaneWord writeMode3(uint8_t cpuByte, PlaneWord latches) const {
        return underBitMask(withLatches(function(), colourPlanes[setReset()], latches), latches,
                            static_cast<uint8_t>(rotated(cpuByte) & bitMask()));
    }

    // The byte a CPU read returns in read mode 1: a bit per pixel matching Color Compare.
    uint8_t compareColours(PlaneWord latches) const {
        PlaneWord differences = (latches ^ colourPlanes[colorCompare()]) & colourPlanes[colorDontCare()];
        uint8_t any = static_cast<uint8_t>(differences | differences >> 8 | differences >> 16 | differences >> 24);
        return static_cast<uint8_t>(~any);
    }

private:
    uint8_t rotated(uint8_t cpuByte) const {
        uint8_t count = rotateCount();
        return static_cast<uint8_t>((cpuByte >> count) | (cpuByte << ((8 - count) & 7)));
    }
    // The function select (Data Rotate bits 3-4): the data as it is, or ANDed, ORed or XORed
    // with the latches.
    static PlaneWord withLatches(uint8_t function, PlaneWord data, PlaneWord latches) {
        switch (function) {
            case 1: return data & latches;
            case 2: return data | latches;
            case 3: return data ^ latches;
            default: return data;
        }
    }
    // The bits of the mask take the value; the others keep the latches' bits.
    static PlaneWord underBitMask(PlaneWord value, PlaneWord latches, uint8_t mask) {
        return underPlaneMask(value, latches, everyPlane(mask));
    }
    static PlaneWord underPlaneMask(PlaneWord value, PlaneWord latches, PlaneWord bits) {
        return (value & bits) | (latches & ~bits);
    }

    PlaneWord bitMaskPlanes_ = 0;
};
