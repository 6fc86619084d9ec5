// The entries of the palette that hold one of the file's colours. An entry holds a colour
// from the time it is loaded until the next file; the background entry is never given out,
// as the cleared screen shows it.
#include "screen_palette.h"

#include "../display/flags.h"
#include "../display/palette.h"
#include "../display/screen.h"
#include "colour_map.h"
#include "colour_reduction.h"

namespace {

constexpr int16_t planarEntries = 16;
constexpr int16_t allEntries = 256;

const uint8_t* firstColours;
int16_t firstCount;
bool reduced;
bool zeroBlack;
int16_t screenEntries;
uint8_t background;
uint8_t heldEntries[entrySetBytes];

// The colour an entry shows, as the maps compare it: entry 0 black when the screen makes it
// so; the first table's own colours while the palette holds them as they are; otherwise what
// was loaded, widened from the adapter's 6 bits.
void colourOfEntry(uint8_t entry, uint8_t* colour) {
    if (entry == 0 && zeroBlack) {
        colour[0] = colour[1] = colour[2] = 0;
    } else if (!reduced && entry < firstCount) {
        for (int16_t k = 0; k < 3; ++k) colour[k] = firstColours[entry * 3 + k];
    } else {
        paletteEntryColour(entry, colour);
    }
}

void holdEntries(int16_t count) {
    for (int16_t k = 0; k < entrySetBytes; ++k) heldEntries[k] = 0;
    if (count > screenEntries) count = screenEntries;
    for (int16_t j = 0; j < count; ++j) addToEntrySet(heldEntries, j);
    if (zeroBlack) addToEntrySet(heldEntries, 0);
}

// The first entry from `*next` on that holds nothing and is not the background's, or -1.
int16_t takeFreeEntry(int16_t* next) {
    for (; *next < screenEntries; ++*next) {
        int16_t j = *next;
        if (!inEntrySet(heldEntries, j) && j != background) return j;
    }
    return -1;
}

struct MapWork {
    ColourList list;
    int16_t nextFree;
    bool stored;
};

// The entry for one colour: one that shows it, a free one loaded with it, or the nearest.
uint8_t entryFor(MapWork& work, const uint8_t* colour) {
    uint32_t distance = 0;
    uint8_t best = 0;
    uint8_t shown[3];
    if (work.list.count > 0) {
        best = nearestListed(work.list, colour, &distance);
        if (distance == 0) return best;
        colourOfEntry(best, shown);
        if (shownAlike(shown, colour)) return best;
    }
    int16_t entry = takeFreeEntry(&work.nextFree);
    if (entry < 0) return best;
    storePaletteEntry(entry, colour);
    addToEntrySet(heldEntries, entry);
    paletteEntryColour(entry, shown);
    addListedColour(work.list, static_cast<uint8_t>(entry), shown);
    work.stored = true;
    return static_cast<uint8_t>(entry);
}

}  // namespace

void loadScreenPalette(int16_t count, const uint8_t* colours, int16_t background) {
    screenEntries = activeScreen.planar != 0 ? planarEntries : allEntries;
    zeroBlack = entryZeroShownBlack();
    firstColours = colours;
    firstCount = count;
    reduced = count > screenEntries;
    ::background = static_cast<uint8_t>(background);
    if (!reduced) {
        loadPalette(count, colours);
        holdEntries(count);
        return;
    }
    uint8_t chosen[planarEntries * 3] = {};
    int16_t first = zeroBlack ? 1 : 0;
    int16_t n = reduceColours(colours, count, static_cast<int16_t>(planarEntries - first), egaFlag != 0,
                              chosen + first * 3);
    loadPalette(static_cast<int16_t>(first + n), chosen);
    holdEntries(static_cast<int16_t>(first + n));
    if (background < count) {
        uint8_t map[colourMapEntries];
        mapImageColours(map, nullptr, 0, noTransparentIndex);
        ::background = map[background];
    }
}

uint8_t backgroundEntry() { return background; }

bool mapImageColours(uint8_t* map, const uint8_t* table, int16_t count, int16_t transparent) {
    if (table == nullptr) {
        if (!reduced) return false;
        table = firstColours;
        count = firstCount;
    }
    MapWork work;
    listColours(work.list, heldEntries, colourOfEntry);
    work.nextFree = 0;
    work.stored = false;
    bool changes = false;
    for (int16_t i = 0; i < colourMapEntries; ++i) {
        map[i] = i < count && i != transparent ? entryFor(work, table + i * 3) : static_cast<uint8_t>(i);
        changes = changes || map[i] != i;
    }
    if (work.stored) applyPalette();
    return changes;
}
