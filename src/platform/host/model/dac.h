// The VGA DAC: 256 colours of three 6-bit components, loaded through ports 3C8h/3C9h or the BIOS.
#pragma once

#include <stdint.h>

constexpr int dacEntryCount = 256;

struct DacColour {
    uint8_t red, green, blue;
};

struct Dac {
    DacColour entries[dacEntryCount] = {};
    uint8_t writeIndex = 0;
    uint8_t component = 0;  // 0 red, 1 green, 2 blue: the next 3C9h write

    void setWriteIndex(uint8_t value) { writeIndex = value; component = 0; }
    // Port 3C9h: red, green, blue in turn, then on to the next entry.
    void writeData(uint8_t value);
    void setEntry(int i, uint8_t red, uint8_t green, uint8_t blue);
};

// A 6-bit DAC level as the monitor shows it in 8 bits.
inline uint8_t dacLevelTo8Bits(uint8_t level) {
    level &= 0x3F;
    return static_cast<uint8_t>((level << 2) | (level >> 4));
}
