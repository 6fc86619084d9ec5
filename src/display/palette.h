// Palette loading: GIF colour tables into the DAC or the EGA palette registers.
#pragma once

#include <stdint.h>

extern uint8_t paletteBuffer[256 * 3];
extern uint8_t egaPaletteRegisters[17];

void loadPalette(int16_t colourCount, const uint8_t* colours);
void applyPalette();
uint8_t egaColourBits(uint8_t component);
// Whether palette entry 0 reaches the screen as black whatever colour it was loaded with.
bool entryZeroShownBlack();
