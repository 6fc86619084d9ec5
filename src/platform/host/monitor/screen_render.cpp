// From memory through the attribute controller and the DAC to the colour on the monitor.
// The EGA has no DAC: its palette registers drive the monitor's rgbRGB lines directly.
#include "screen_render.h"

#include "platform/host/model/default_palettes.h"

namespace {

struct Rgb {
    uint8_t red, green, blue;
};

Rgb fromDac(const Machine& m, uint8_t index) {
    const DacColour& c = m.dac.entries[index];
    return {dacLevelTo8Bits(c.red), dacLevelTo8Bits(c.green), dacLevelTo8Bits(c.blue)};
}

Rgb fromFourBits(const Machine& m, uint8_t pixel) {
    if (!m.hasVgaRegisters()) {
        uint8_t value = m.attributes.palette(pixel & m.attributes.planeEnable());
        return {egaComponentTo8Bits(value, 0), egaComponentTo8Bits(value, 1), egaComponentTo8Bits(value, 2)};
    }
    return fromDac(m, m.attributes.dacIndex(pixel));
}

// 256-colour modes send the byte straight to the DAC, as DOSBox's cards do.
Rgb fromEightBits(const Machine& m, uint8_t pixel) {
    return m.hasVgaRegisters() ? fromDac(m, pixel) : fromFourBits(m, pixel & 0x0F);
}

Rgb planarPixel(const Machine& m, int x, int y) {
    uint32_t offset = static_cast<uint32_t>(y) * m.screen.pitchBytes + static_cast<uint32_t>(x) / 8;
    int bit = 7 - (x & 7);
    uint8_t pixel = 0;
    for (int p = 0; p < planeCount; ++p) {
        pixel |= static_cast<uint8_t>(((m.memory.peekPlane(p, offset) >> bit) & 1) << p);
    }
    return fromFourBits(m, pixel);
}

// An n-bit colour field widened to 8 bits by repeating its top bits below it.
uint8_t field(uint32_t value, uint8_t size, uint8_t position) {
    if (size == 0 || size > 16) return 0;
    uint32_t level = (value >> position) & ((1u << size) - 1);
    if (size >= 8) return static_cast<uint8_t>(level >> (size - 8));
    uint32_t wide = 0;
    for (int shift = 8 - size; shift > -size; shift -= size) {
        wide |= shift >= 0 ? level << shift : level >> -shift;
    }
    return static_cast<uint8_t>(wide);
}

Rgb directPixel(const Machine& m, int x, int y) {
    int bytes = (m.screen.bitsPerPixel + 7) / 8;
    uint32_t address = static_cast<uint32_t>(y) * m.screen.pitchBytes + static_cast<uint32_t>(x) * bytes;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(m.memory.peekLinear(address + i)) << (8 * i);
    const uint8_t* masks = m.screen.colourMasks;
    return {field(value, masks[0], masks[1]), field(value, masks[2], masks[3]), field(value, masks[4], masks[5])};
}

Rgb pixelAt(const Machine& m, int x, int y) {
    switch (m.screen.kind) {
        case ScreenKind::planar: return planarPixel(m, x, y);
        case ScreenKind::packed:
            return fromEightBits(m, m.memory.peekLinear(static_cast<uint32_t>(y) * m.screen.pitchBytes + x));
        case ScreenKind::direct: return directPixel(m, x, y);
        default: return {0, 0, 0};
    }
}

}  // namespace

bool renderScreen(const Machine& m, RgbImage& image) {
    if (m.screen.kind == ScreenKind::text) return false;
    image.width = m.screen.width;
    image.height = m.screen.height;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Rgb colour = pixelAt(m, x, y);
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
        }
    }
    return true;
}
