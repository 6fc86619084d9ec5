// The default colour tables, built from the rules that make them rather than typed out.
#include "default_palettes.h"

const uint8_t egaDefaultPaletteRegisters[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

namespace {

// A component's two-bit level: the primary bit (bit 2 - component) counts twice, the
// secondary (bit 5 - component) once. Component 0 is red, 1 green, 2 blue.
uint8_t egaLevel(uint8_t value, int component) {
    int primary = (value >> (2 - component)) & 1;
    int secondary = (value >> (5 - component)) & 1;
    return static_cast<uint8_t>(2 * primary + secondary);
}

constexpr uint8_t greyLevels[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                    0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// The nine hue rings of entries 20h-F7h: three intensities, each at three saturations, as
// five steps from the weakest to the strongest component.
constexpr uint8_t ringSteps[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};

// The blue component around the ring of 24 hues: at the top for nine hues (20-23 and 0-4),
// falling over three, at the bottom for nine, rising over three.
int ringStep(int hue) {
    int t = (hue + 4) % 24;
    if (t <= 8) return 4;
    if (t <= 11) return 12 - t;
    if (t <= 20) return 0;
    return t - 20;
}

}  // namespace

uint8_t egaComponentTo8Bits(uint8_t rgbRGB, int component) {
    return static_cast<uint8_t>(0x55 * egaLevel(rgbRGB, component));
}

DacColour egaColourAsDac(uint8_t rgbRGB) {
    return {static_cast<uint8_t>(21 * egaLevel(rgbRGB, 0)),
            static_cast<uint8_t>(21 * egaLevel(rgbRGB, 1)),
            static_cast<uint8_t>(21 * egaLevel(rgbRGB, 2))};
}

DacColour vgaDefaultColour(int index) {
    if (index < 16) {
        return egaColourAsDac(egaDefaultPaletteRegisters[index]);
    }
    if (index < 32) {
        uint8_t grey = greyLevels[index - 16];
        return {grey, grey, grey};
    }
    if (index >= 248) return {0, 0, 0};
    int ring = (index - 32) / 24;
    int hue = (index - 32) % 24;
    const uint8_t* steps = ringSteps[ring];
    // Red runs the same course as blue sixteen hues later, green eight.
    return {steps[ringStep(hue + 16)], steps[ringStep(hue + 8)], steps[ringStep(hue)]};
}
