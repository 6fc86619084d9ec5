// Row writers of the 16-colour planar modes, through the graphics controller.
#pragma once

#include <stdint.h>

// Puts the row cursor at a picture row and column (the screen's offsets added) and sets
// write mode 2. The screen must be set up in a planar mode.
void startRowPlanar(int16_t row, int16_t column);
// Writes count 4-bit pixels from the cursor on and moves it past them: pixels beyond the
// screen's width and rows below its height are skipped; a bank end is crossed as it comes.
// Leaves write mode 2 and the last Bit Mask in the graphics controller.
void putPixelsPlanar(const uint8_t* pixels, int16_t count);
