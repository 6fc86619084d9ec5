// Row writers of the 16-colour planar modes, through the graphics controller.
#pragma once

#include <stdint.h>

void startRowPlanar(int16_t row, int16_t column);
void putPixelsPlanar(const uint8_t* pixels, int16_t count);
