// The colours a VGA or EGA BIOS loads at a mode set.
#pragma once

#include <stdint.h>

#include "dac.h"

// Palette registers 0-15 of the 16-colour modes and the text modes: the EGA's standard colours,
// brown as 14h, the bright colours as 38h-3Fh.
extern const uint8_t egaDefaultPaletteRegisters[16];
// The DAC's first 64 entries in the 16-colour modes: every rgbRGB value as its colour.
DacColour egaColourAsDac(uint8_t rgbRGB);
// The standard VGA 256-colour DAC of mode 13h.
DacColour vgaDefaultColour(int index);
// One component of an EGA colour value: 55h for each secondary step, AAh for the primary.
uint8_t egaComponentTo8Bits(uint8_t rgbRGB, int component);
