// Video memory addressing through the banked window, the write cursor, the 256-colour row
// writers and the screen fill.
#pragma once

#include <stdint.h>

#include "../platform/platform.h"

struct RowCursor {
    uint16_t row;
    uint16_t column;
    FarPointer pointer;
    uint32_t linearOffset;
    uint16_t bytesLeft;
    uint16_t bitMask;
    uint8_t latchByte;
};

// Where the next pixel of a row goes; shared by the 256-colour and the planar writers.
extern RowCursor rowCursor;
// A000:0000, the start of the graphics window.
extern const FarPointer videoBase;

// The far address of a byte offset into the active mode's memory, moving the bank window
// when the offset lies in another bank; bytesLeft: how many bytes on from it the bank holds
// (FFFFh without banks).
FarPointer videoAddress(uint32_t offset, uint16_t& bytesLeft);
// Puts the row cursor at a picture row and column, the screen's offsets added.
void startRow256(int16_t row, int16_t column);
// Copies count pixels from the cursor on and moves it past them: none beyond the picture's
// or the screen's width, nor below the screen's height; a run over a bank end is split.
void putPixels256(const uint8_t* pixels, int16_t count);
// As putPixels256, but pixels of the transparent index are passed over, leaving the screen
// under them as it was; the stretches between them are copied where they lie.
void putOpaquePixels256(const uint8_t* pixels, int16_t count, uint8_t transparent);
// Fills the whole screen of the active mode with one colour.
void clearScreen(int16_t colour);
