// Palette loading: GIF colour tables into the DAC or the EGA palette registers.
#pragma once

#include <stdint.h>

// The colours last loaded, as 6-bit red, green, blue, and the EGA's 16 palette registers and
// overscan register as last given to the BIOS.
extern uint8_t paletteBuffer[256 * 3];
extern uint8_t egaPaletteRegisters[17];

// Takes up to 256 colours of 8-bit red, green, blue (more are ignored) into paletteBuffer,
// keeping the entries beyond colourCount, and applies them.
void loadPalette(int16_t colourCount, const uint8_t* colours);
// Puts one colour of 8-bit red, green, blue into entry `index` of paletteBuffer; it reaches
// the adapter at the next applyPalette.
void storePaletteEntry(int16_t index, const uint8_t* colour);
// The colour entry `index` of paletteBuffer holds, widened to 8-bit red, green, blue.
void paletteEntryColour(int16_t index, uint8_t* colour);
// Whether two colours of 8-bit red, green, blue look the same on the adapter in force: the
// same DAC values, or on an EGA the same palette register value.
bool shownAlike(const uint8_t* a, const uint8_t* b);
// Sends paletteBuffer to the adapter for the mode in force: on an EGA, its first 16 colours
// reduced to the palette registers; otherwise the palette registers as they stand and all
// 256 entries to the DAC, entry 0 black when the screen forces it.
void applyPalette();
// The EGA's two bits of one 6-bit colour component: bit 0 the primary (its high bit), bit 3
// the secondary, ready to be shifted into an rgbRGB value.
uint8_t egaColourBits(uint8_t component);
// Whether palette entry 0 reaches the screen as black whatever colour it was loaded with.
bool entryZeroShownBlack();
