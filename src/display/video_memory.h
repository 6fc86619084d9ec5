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

extern RowCursor rowCursor;
extern const FarPointer videoBase;

FarPointer videoAddress(uint32_t offset, uint16_t& bytesLeft);
void startRow256(int16_t row, int16_t column);
void putPixels256(const uint8_t* pixels, int16_t count);
void clearScreen(int16_t colour);
