// The map through which an image with a colour table of its own is drawn with the palette
// already on the screen, which the earlier images of the file keep.
#pragma once

#include <stdint.h>

constexpr int16_t colourMapEntries = 256;

// Fills `map` so that each of the `localCount` entries of `local` (8-bit red, green, blue)
// names the nearest of the first `shownCount` entries of `palette`: the smallest sum of
// squared differences, ties to the lowest index. With `zeroBlack` entry 0 counts as black.
// Indices past the local table map to themselves. True when the map changes any index; a
// table that repeats the palette's own colours gives none to change.
bool makeColourMap(uint8_t* map, const uint8_t* local, int16_t localCount, const uint8_t* palette,
                   int16_t shownCount, bool zeroBlack);

// Replaces each of `count` pixel indices by its map entry.
void mapPixels(const uint8_t* map, uint8_t* pixels, int16_t count);
