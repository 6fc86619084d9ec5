// From memory to the colour on the monitor: each pixel's value through the colours the adapter
// sends out, or a direct-colour pixel's fields widened to 8 bits.
#include "screen_render.h"

#include <stddef.h>

namespace {

struct Rgb {
    uint8_t red, green, blue;
};

Rgb shown(const ShownColours& colours, uint8_t pixel) {
    const uint8_t* rgb = colours.rgb[pixel];
    return {rgb[0], rgb[1], rgb[2]};
}

// A planar pixel: one bit from each of the four planes.
uint8_t planarPixel(const Machine& m, const ScreenLayout& screen, int x, int y) {
    uint32_t offset = static_cast<uint32_t>(y) * screen.pitchBytes + static_cast<uint32_t>(x) / 8;
    int bit = 7 - (x & 7);
    uint8_t pixel = 0;
    for (int p = 0; p < planeCount; ++p) pixel |= static_cast<uint8_t>(((planeByte(m, p, offset) >> bit) & 1) << p);
    return pixel;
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

Rgb directPixel(const Machine& m, const ScreenLayout& screen, int x, int y) {
    int bytes = (screen.bitsPerPixel + 7) / 8;
    uint32_t address = static_cast<uint32_t>(y) * screen.pitchBytes + static_cast<uint32_t>(x) * bytes;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(linearByte(m, address + i)) << (8 * i);
    const uint8_t* masks = screen.colourMasks;
    return {field(value, masks[0], masks[1]), field(value, masks[2], masks[3]), field(value, masks[4], masks[5])};
}

Rgb pixelAt(const Machine& m, const ScreenLayout& screen, const ShownColours& colours, int x, int y) {
    switch (screen.kind) {
        case ScreenKind::planar: return shown(colours, planarPixel(m, screen, x, y));
        case ScreenKind::packed:
            return shown(colours, linearByte(m, static_cast<uint32_t>(y) * screen.pitchBytes + x));
        case ScreenKind::direct: return directPixel(m, screen, x, y);
        default: return {0, 0, 0};
    }
}

}  // namespace

bool renderScreen(const Machine& m, RgbImage& image) {
    const ScreenLayout& screen = screenLayout(m);
    if (screen.kind == ScreenKind::text) return false;
    ShownColours colours;
    shownColours(m, colours);
    image.width = screen.width;
    image.height = screen.height;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            Rgb colour = pixelAt(m, screen, colours, x, y);
            *out++ = colour.red;
            *out++ = colour.green;
            *out++ = colour.blue;
        }
    }
    return true;
}
