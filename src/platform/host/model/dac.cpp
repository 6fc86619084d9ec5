// DAC port decoding. The DAC keeps only the low six bits of each component.
#include "dac.h"

void Dac::writeData(uint8_t value) {
    DacColour& entry = entries[writeIndex];
    uint8_t level = value & 0x3F;
    if (component == 0) entry.red = level;
    if (component == 1) entry.green = level;
    if (component == 2) entry.blue = level;
    if (++component == 3) {
        component = 0;
        ++writeIndex;
    }
}

void Dac::setEntry(int i, uint8_t red, uint8_t green, uint8_t blue) {
    entries[i & 0xFF] = {static_cast<uint8_t>(red & 0x3F), static_cast<uint8_t>(green & 0x3F),
                         static_cast<uint8_t>(blue & 0x3F)};
}
