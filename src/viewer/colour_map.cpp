// Nearest colours by the sum of squared differences of the 8-bit components. The entries the
// screen shows are sorted by green, so that the search for each colour starts among the
// entries of about its green and stops, upwards and downwards, where the green difference
// alone exceeds the best distance found.
#include "colour_map.h"

namespace {

constexpr int16_t greenLevels = 256;

// A counting sort by green, which keeps entries of equal green in the order of their numbers.
void sortByGreen(ColourList& list, const uint8_t* entries, EntryColour colourOf) {
    uint16_t start[greenLevels + 1] = {};
    uint8_t colour[3];
    for (int16_t j = 0; j < colourMapEntries; ++j) {
        if (!inEntrySet(entries, j)) continue;
        colourOf(static_cast<uint8_t>(j), colour);
        ++start[colour[1] + 1];
    }
    for (int16_t g = 0; g < greenLevels; ++g) start[g + 1] = static_cast<uint16_t>(start[g + 1] + start[g]);
    list.count = static_cast<int16_t>(start[greenLevels]);
    for (int16_t j = 0; j < colourMapEntries; ++j) {
        if (!inEntrySet(entries, j)) continue;
        colourOf(static_cast<uint8_t>(j), colour);
        list.colours[start[colour[1]]++] = ListedColour{colour[1], colour[0], colour[2], static_cast<uint8_t>(j)};
    }
}

int16_t firstAtLeast(const ColourList& list, uint8_t green) {
    int16_t low = 0, high = list.count;
    while (low < high) {
        int16_t middle = static_cast<int16_t>((low + high) / 2);
        if (list.colours[middle].green < green) {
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
    int16_t bestPlace;

    // Looks at the entry at one place; false once its green alone is too far for it or any
    // beyond it.
    bool consider(const ListedColour& e, int16_t place) {
        int32_t dg = e.green - green, dr = e.red - red, db = e.blue - blue;
        uint32_t d = static_cast<uint32_t>(dg * dg);
        if (d > bestDistance) return false;
        d += static_cast<uint32_t>(dr * dr);
        if (d > bestDistance) return true;
        d += static_cast<uint32_t>(db * db);
        if (d < bestDistance || (d == bestDistance && e.number < best)) {
            bestDistance = d;
            best = e.number;
            bestPlace = place;
        }
        return true;
    }
};

}  // namespace

void listColours(ColourList& list, const uint8_t* entries, EntryColour colourOf) {
    sortByGreen(list, entries, colourOf);
}

void addListedColour(ColourList& list, uint8_t number, const uint8_t* colour) {
    if (list.count >= colourMapEntries) return;
    int16_t at = colour[1] == 255 ? list.count : firstAtLeast(list, static_cast<uint8_t>(colour[1] + 1));
    for (int16_t k = list.count; k > at; --k) list.colours[k] = list.colours[k - 1];
    list.colours[at] = ListedColour{colour[1], colour[0], colour[2], number};
    ++list.count;
}

uint8_t nearestListed(const ColourList& list, const uint8_t* colour, uint32_t* distance, int16_t* guess) {
    Search s = {colour[0], colour[1], colour[2], 0xFFFFFFFF, 0, 0};
    if (*guess >= 0 && *guess < list.count) s.consider(list.colours[*guess], *guess);
    int16_t start = firstAtLeast(list, colour[1]);
    for (int16_t up = start; up < list.count && s.consider(list.colours[up], up); ++up) {
    }
    for (int16_t down = static_cast<int16_t>(start - 1); down >= 0 && s.consider(list.colours[down], down); --down) {
    }
    *distance = s.bestDistance;
    *guess = s.bestPlace;
    return s.best;
}

void mapPixels(const uint8_t* map, uint8_t* pixels, int16_t count) {
    for (uint8_t* end = pixels + count; pixels < end; ++pixels) *pixels = map[*pixels];
}
