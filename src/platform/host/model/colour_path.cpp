#include "colour_path.h"

#include "default_palettes.h"

namespace {

void fromDac(const Machine& m, uint8_t index, uint8_t rgb[3]) {
    const DacColour& c = m.dac.entries[index];
    rgb[0] = dacLevelTo8Bits(c.red);
    rgb[1] = dacLevelTo8Bits(c.green);
    rgb[2] = dacLevelTo8Bits(c.blue);
}

}  // namespace

void fourBitColour(const Machine& m, uint8_t pixel, uint8_t rgb[3]) {
    if (!m.hasVgaRegisters()) {
        uint8_t value = m.attributes.palette(pixel & m.attributes.planeEnable());
        for (int c = 0; c < 3; ++c) rgb[c] = egaComponentTo8Bits(value, c);
        return;
    }
    fromDac(m, m.attributes.dacIndex(pixel), rgb);
}

void eightBitColour(const Machine& m, uint8_t pixel, uint8_t rgb[3]) {
    if (m.hasVgaRegisters()) {
        fromDac(m, pixel, rgb);
    } else {
        fourBitColour(m, pixel & 0x0F, rgb);
    }
}
