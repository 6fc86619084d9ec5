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

void storePaletteEntry(int16_t index, const uint8_t* colour) {
    uint8_t* entry = &paletteBuffer[index * 3];
    for (int16_t k = 0; k < 3; ++k) entry[k] = static_cast<uint8_t>(colour[k] >> 2);
}

// A 6-bit component widened so that 0 and 63 become 0 and 255, and the EGA's four levels
// its 0, 85, 170, 255.
void paletteEntryColour(int16_t index, uint8_t* colour) {
    const uint8_t* entry = &paletteBuffer[index * 3];
    for (int16_t k = 0; k < 3; ++k) colour[k] = static_cast<uint8_t>((entry[k] << 2) | (entry[k] >> 4));
}

bool shownAlike(const uint8_t* a, const uint8_t* b) {
    uint8_t mask = egaFlag != 0 ? 0xC0 : 0xFC;
    for (int16_t k = 0; k < 3; ++k) {
        if (((a[k] ^ b[k]) & mask) != 0) return false;
    }
    return true;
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
