// The one way a pixel value becomes a colour on the monitor: a 4-bit value (a planar pixel,
// or a text attribute's foreground or background) through the Color Plane Enable and the
// palette registers, then the DAC on a VGA, or the palette registers' rgbRGB lines on an
// EGA; an 8-bit value straight through the DAC.
#pragma once

#include <stdint.h>

#include "machine.h"

// 8 bits to a component.
void fourBitColour(const Machine& m, uint8_t pixel, uint8_t rgb[3]);
// 256-colour modes send the byte straight to the DAC, as DOSBox's cards do; a card without
// one shows its low four bits.
void eightBitColour(const Machine& m, uint8_t pixel, uint8_t rgb[3]);
