// A colour table too large for a 16-colour screen, reduced to the few colours that screen
// can show.
#pragma once

#include <stdint.h>

constexpr int16_t mostReducedColours = 16;

// Chooses up to `wanted` (at most 16) colours to stand for the `count` colours of `table`
// (8-bit red, green, blue; at most 256), among the 64 an EGA shows (components 0, 85, 170 or
// 255): each table colour counts for the EGA colour nearest to it, and those that the most
// table colours count for are chosen, ties to the one the table reaches first. Writes the
// colours to `chosen`, in the order chosen, and returns how many: fewer than `wanted` only
// when the table's colours are nearest to fewer EGA colours, which are then all chosen.
int16_t reduceColours(const uint8_t* table, int16_t count, int16_t wanted, uint8_t* chosen);
