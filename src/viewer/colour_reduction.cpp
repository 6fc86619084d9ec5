// The colours are chosen from the table's entries, each counting once: the pixels are not
// seen before the palette has to be loaded. A photo's table, made by its encoder for the
// photo's own colours, holds more entries where the photo has more pixels, so the EGA colours
// that the most entries are near to are those most of the photo is near to.
#include "colour_reduction.h"

namespace {

constexpr int16_t tableEntries = 256;
constexpr int16_t egaCells = 64;
constexpr uint8_t egaStep = 85;

// The EGA colour nearest to an 8-bit colour, as a cell number: two bits a component, red
// highest. The EGA's levels are evenly spaced, so each component goes to its nearest level.
uint8_t egaCellOf(const uint8_t* colour) {
    uint8_t cell = 0;
    for (int16_t c = 0; c < 3; ++c) cell = static_cast<uint8_t>((cell << 2) | ((colour[c] + egaStep / 2) / egaStep));
    return cell;
}

void colourOfCell(uint8_t cell, uint8_t* colour) {
    for (int16_t c = 2; c >= 0; --c, cell = static_cast<uint8_t>(cell >> 2)) colour[c] = static_cast<uint8_t>((cell & 3) * egaStep);
}

}  // namespace

int16_t reduceColours(const uint8_t* table, int16_t count, int16_t wanted, uint8_t* chosen) {
    if (count > tableEntries) count = tableEntries;
    if (wanted > mostReducedColours) wanted = mostReducedColours;
    // For each cell, the entries nearest to it and the first of them.
    uint16_t entries[egaCells] = {};
    uint16_t first[egaCells];
    for (int16_t i = static_cast<int16_t>(count - 1); i >= 0; --i) {
        uint8_t cell = egaCellOf(table + i * 3);
        ++entries[cell];
        first[cell] = static_cast<uint16_t>(i);
    }
    int16_t n = 0;
    for (; n < wanted; ++n) {
        int16_t best = -1;
        for (int16_t k = 0; k < egaCells; ++k) {
            if (entries[k] == 0) continue;
            if (best < 0 || entries[k] > entries[best] || (entries[k] == entries[best] && first[k] < first[best])) best = k;
        }
        if (best < 0) break;
        colourOfCell(static_cast<uint8_t>(best), chosen + n * 3);
        entries[best] = 0;
    }
    return n;
}
