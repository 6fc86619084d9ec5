// A colour table too large for a 16-colour screen, reduced to the few colours that screen
// can show.
#pragma once

#include <stdint.h>

constexpr int16_t mostReducedColours = 16;

// Chooses up to `wanted` (at most 16) colours to stand for the `count` colours of `table`
// (8-bit red, green, blue; at most 256) by cutting boxes: the box of table colours with the
// widest spread in one component is split in that component where its two parts keep closest
// to their means (rather than at its median, so that groups of colours stay whole), until
// there are `wanted` boxes or none has two colours; each box gives the mean of its colours.
// With `egaLevels` each chosen colour is one of the 64 an EGA shows, components 0, 85, 170 or
// 255, and no two are the same. Writes the colours to `chosen` and returns how many: fewer
// than `wanted` only when the table has fewer distinct colours (EGA colours with `egaLevels`).
int16_t reduceColours(const uint8_t* table, int16_t count, int16_t wanted, bool egaLevels, uint8_t* chosen);
