// Colour tables for tests: tables of colours spread at random, and the entry a colour is
// drawn with when only some of a palette's entries are on the screen, found the plain way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif_builder.h"

inline std::vector<gifbuild::Colour> scatteredTable(size_t entries, uint32_t seed) {
    std::vector<gifbuild::Colour> table(entries);
    for (gifbuild::Colour& c : table) {
        seed = seed * 1103515245u + 12345u;
        c = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16), static_cast<uint8_t>(seed >> 8)};
    }
    return table;
}

// The nearest of the first `shown` entries, the lower index on a tie; entry 0 counts as black
// when the screen shows it black.
inline uint8_t nearestShown(const gifbuild::Colour& c, const std::vector<gifbuild::Colour>& palette, size_t shown,
                            bool zeroBlack) {
    size_t best = 0;
    long bestDistance = -1;
    for (size_t j = 0; j < shown; ++j) {
        gifbuild::Colour p = j == 0 && zeroBlack ? gifbuild::Colour{0, 0, 0} : palette[j];
        long d = (c.red - p.red) * (c.red - p.red) + (c.green - p.green) * (c.green - p.green) +
                 (c.blue - p.blue) * (c.blue - p.blue);
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = j;
    }
    return static_cast<uint8_t>(best);
}
