// GIF colour tables into the VGA DAC, or reduced to the EGA's 64 colours for its palette
// registers.
#include "palette.h"

#include "flags.h"
#include "screen.h"
#include "../platform/video_bios.h"

uint8_t paletteBuffer[256 * 3];
uint8_t egaPaletteRegisters[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

namespace {

constexpr int16_t dacEntries = 256;
constexpr int16_t egaRegisters = 16;

}  // namespace

uint8_t egaColourBits(uint8_t component) {
    return static_cast<uint8_t>(((component >> 5) & 1) | (((component >> 4) & 1) << 3));
}

void loadPalette(int16_t colourCount, const uint8_t* colours) {
    int16_t n = colourCount > dacEntries ? dacEntries : colourCount;
    for (int16_t i = 0; i < n * 3; ++i) paletteBuffer[i] = static_cast<uint8_t>(colours[i] >> 2);
    applyPalette();
}

bool entryZeroShownBlack() { return egaFlag == 0 && activeScreen.forceBlack != 0; }

void applyPalette() {
    if (egaFlag != 0) {
        for (int16_t i = 0; i < egaRegisters; ++i) {
            const uint8_t* entry = &paletteBuffer[i * 3];
            egaPaletteRegisters[i] = static_cast<uint8_t>((egaColourBits(entry[0]) << 2) +
                                                          (egaColourBits(entry[1]) << 1) +
                                                          egaColourBits(entry[2]));
        }
        biosSetPaletteRegisters(egaPaletteRegisters);
        return;
    }
    biosSetPaletteRegisters(egaPaletteRegisters);
    if (activeScreen.forceBlack != 0) paletteBuffer[0] = paletteBuffer[1] = paletteBuffer[2] = 0;
    biosSetDacBlock(paletteBuffer);
}
