// From memory to the colour on the monitor: each pixel's value through the colours the adapter
// sends out, or a direct-colour pixel's fields widened to 8 bits.
#include "screen_render.h"

#include <stddef.h>

#include <vector>

namespace {

struct Rgb {
    uint8_t red, green, blue;
};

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

// Pixel values, one byte each, through the shown colours.
uint8_t* shownRow(const ShownColours& colours, const uint8_t* values, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const uint8_t* rgb = colours.rgb[values[x]];
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        out += 3;
    }
    return out;
}

// Direct-colour pixels of `bytes` bytes each, low byte first, their fields widened.
uint8_t* directRow(const ScreenLayout& screen, const uint8_t* in, int bytes, uint8_t* out) {
    const uint8_t* masks = screen.colourMasks;
    for (int x = 0; x < screen.width; ++x, in += bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
        out[0] = field(value, masks[0], masks[1]);
        out[1] = field(value, masks[2], masks[3]);
        out[2] = field(value, masks[4], masks[5]);
        out += 3;
    }
    return out;
}

}  // namespace

bool renderScreen(const Machine& m, RgbImage& image) {
    const ScreenLayout& screen = screenLayout(m);
    if (screen.kind == ScreenKind::text) return false;
    image.width = screen.width;
    image.height = screen.height;
    size_t size = static_cast<size_t>(image.width) * image.height * 3;
    if (screen.kind != ScreenKind::planar && screen.kind != ScreenKind::packed && screen.kind != ScreenKind::direct) {
        image.pixels.assign(size, 0);
        return true;
    }
    // Every pixel is written below: no need to clear them first.
    image.pixels.resize(size);
    ShownColours colours;
    if (screen.kind != ScreenKind::direct) shownColours(m, colours);
    int bytes = screen.kind == ScreenKind::direct ? (screen.bitsPerPixel + 7) / 8 : 1;
    std::vector<uint8_t> row(static_cast<size_t>(screen.width) * bytes);
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        uint32_t start = static_cast<uint32_t>(y) * screen.pitchBytes;
        uint32_t width = screen.width;
        switch (screen.kind) {
            case ScreenKind::planar:
                planarPixels(m, start, row.data(), width);
                out = shownRow(colours, row.data(), screen.width, out);
                break;
            case ScreenKind::packed:
                linearBytes(m, start, row.data(), width);
                out = shownRow(colours, row.data(), screen.width, out);
                break;
            default:
                linearBytes(m, start, row.data(), width * bytes);
                out = directRow(screen, row.data(), bytes, out);
                break;
        }
    }
    return true;
}
