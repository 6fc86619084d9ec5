// Nearest colours by the sum of squared differences of the 8-bit components. The entries the
// screen shows are sorted by green once per map, so that the search for each colour starts
// among the entries of about its green and stops, upwards and downwards, where the green
// difference alone exceeds the best distance found.
#include "colour_map.h"

namespace {

constexpr int16_t greenLevels = 256;

struct Entry {
    uint8_t green, red, blue, number;
};

// A counting sort by green, which keeps entries of equal green in their own order. With
// `zeroBlack` entry 0 goes in as black.
void sortByGreen(Entry* sorted, const uint8_t* palette, int16_t count, bool zeroBlack) {
    uint16_t start[greenLevels + 1] = {};
    for (int16_t j = 0; j < count; ++j) {
        uint8_t green = j == 0 && zeroBlack ? 0 : palette[j * 3 + 1];
        ++start[green + 1];
    }
    for (int16_t g = 0; g < greenLevels; ++g) start[g + 1] = static_cast<uint16_t>(start[g + 1] + start[g]);
    for (int16_t j = 0; j < count; ++j) {
        const uint8_t* c = palette + j * 3;
        Entry e = j == 0 && zeroBlack ? Entry{0, 0, 0, 0} : Entry{c[1], c[0], c[2], static_cast<uint8_t>(j)};
        sorted[start[e.green]++] = e;
    }
}

int16_t firstAtLeast(const Entry* sorted, int16_t count, uint8_t green) {
    int16_t low = 0, high = count;
    while (low < high) {
        int16_t middle = static_cast<int16_t>((low + high) / 2);
        if (sorted[middle].green < green) {
            low = static_cast<int16_t>(middle + 1);
        } else {
            high = middle;
        }
    }
    return low;
}

struct Search {
    int32_t red, green, blue;
    uint32_t bestDistance;
    uint8_t best;

    // Looks at one entry; false once its green alone is too far for it or any beyond it.
    bool consider(const Entry& e) {
        int32_t dg = e.green - green, dr = e.red - red, db = e.blue - blue;
        uint32_t d = static_cast<uint32_t>(dg * dg);
        if (d > bestDistance) return false;
        d += static_cast<uint32_t>(dr * dr);
        if (d > bestDistance) return true;
        d += static_cast<uint32_t>(db * db);
        if (d < bestDistance || (d == bestDistance && e.number < best)) {
            bestDistance = d;
            best = e.number;
        }
        return true;
    }
};

uint8_t nearest(const Entry* sorted, int16_t count, const uint8_t* colour) {
    Search s = {colour[0], colour[1], colour[2], 0xFFFFFFFF, 0};
    int16_t start = firstAtLeast(sorted, count, colour[1]);
    for (int16_t up = start; up < count && s.consider(sorted[up]); ++up) {
    }
    for (int16_t down = static_cast<int16_t>(start - 1); down >= 0 && s.consider(sorted[down]); --down) {
    }
    return s.best;
}

}  // namespace

bool makeColourMap(uint8_t* map, const uint8_t* local, int16_t localCount, const uint8_t* palette,
                   int16_t shownCount, bool zeroBlack) {
    Entry sorted[colourMapEntries];
    if (shownCount > colourMapEntries) shownCount = colourMapEntries;
    sortByGreen(sorted, palette, shownCount, zeroBlack);
    bool changes = false;
    for (int16_t i = 0; i < colourMapEntries; ++i) {
        map[i] = i < localCount && shownCount > 0 ? nearest(sorted, shownCount, local + i * 3)
                                                  : static_cast<uint8_t>(i);
        changes = changes || map[i] != i;
    }
    return changes;
}

void mapPixels(const uint8_t* map, uint8_t* pixels, int16_t count) {
    for (uint8_t* end = pixels + count; pixels < end; ++pixels) *pixels = map[*pixels];
}
