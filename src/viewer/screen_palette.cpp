// The entries of the palette that hold one of the file's colours. An entry holds a colour
// from the time it is loaded until the next file; the background entry is never given out,
// as the cleared screen shows it.
#include "screen_palette.h"

#include "../display/palette.h"
#include "../display/screen.h"
#include "../platform/platform.h"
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

// Colour `index` of the first table; without a table, of a grey ramp from black to white.
void firstTableColour(int16_t index, uint8_t* colour) {
    if (firstColours != nullptr) {
        for (int16_t k = 0; k < 3; ++k) colour[k] = firstColours[index * 3 + k];
        return;
    }
    int16_t last = firstCount > 1 ? static_cast<int16_t>(firstCount - 1) : 1;
    colour[0] = colour[1] = colour[2] = static_cast<uint8_t>(static_cast<int32_t>(index) * 255 / last);
}

// The colour an entry shows, as the maps compare it: entry 0 black when the screen makes it
// so; the first table's own colours while the palette holds them as they are; otherwise what
// was loaded, widened from the adapter's 6 bits.
void colourOfEntry(uint8_t entry, uint8_t* colour) {
    if (entry == 0 && zeroBlack) {
        colour[0] = colour[1] = colour[2] = 0;
    } else if (!reduced && entry < firstCount) {
        firstTableColour(entry, colour);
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

// The entries that hold a colour, listed for the nearest-colour search: taken from the heap
// at a file's first map, so that a picture drawn without one needs no room for it; made again
// after entries were loaded.
ColourList* shownList;
bool shownListMade;

struct MapWork {
    ColourList& list;
    int16_t guess;
    int16_t nextFree;
    bool stored;
};

// The entry for one colour: one that shows it, a free one loaded with it, or the nearest.
uint8_t entryFor(MapWork& work, const uint8_t* colour) {
    uint32_t distance = 0;
    uint8_t best = 0;
    uint8_t shown[3];
    if (work.list.count > 0) {
        best = nearestListed(work.list, colour, &distance, &work.guess);
        if (distance == 0) return best;
    }
    // Whether the nearest shows the colour matters only while there is a free entry to take.
    int16_t entry = takeFreeEntry(&work.nextFree);
    if (entry < 0) return best;
    if (work.list.count > 0) {
        colourOfEntry(best, shown);
        if (shownAlike(shown, colour)) return best;
    }
    storePaletteEntry(entry, colour);
    addToEntrySet(heldEntries, entry);
    paletteEntryColour(entry, shown);
    addListedColour(work.list, static_cast<uint8_t>(entry), shown);
    work.stored = true;
    return static_cast<uint8_t>(entry);
}

// The map for the colours of `table`, or of the first table when it is null.
bool mapColoursWith(ColourList& list, bool made, uint8_t* map, const uint8_t* table, int16_t count, int16_t transparent) {
    if (!made || list.inRuns != list.count) listColours(list, heldEntries, colourOfEntry);
    MapWork work = {list, 0, 0, false};
    bool changes = false;
    uint8_t colour[3];
    for (int16_t i = 0; i < colourMapEntries; ++i) {
        map[i] = static_cast<uint8_t>(i);
        if (i >= count || i == transparent) continue;
        if (table != nullptr) {
            map[i] = entryFor(work, table + i * 3);
        } else {
            firstTableColour(i, colour);
            map[i] = entryFor(work, colour);
        }
        changes = changes || map[i] != i;
    }
    if (work.stored) applyPalette();
    return changes;
}

// Without room on the heap the list is made on the stack, for this map only.
[[gnu::noinline]] bool mapColoursOnStack(uint8_t* map, const uint8_t* table, int16_t count, int16_t transparent) {
    ColourList list;
    return mapColoursWith(list, false, map, table, count, transparent);
}

bool mapColours(uint8_t* map, const uint8_t* table, int16_t count, int16_t transparent) {
    if (shownList == nullptr) shownList = static_cast<ColourList*>(malloc(sizeof(ColourList)));
    if (shownList == nullptr) return mapColoursOnStack(map, table, count, transparent);
    bool made = shownListMade;
    shownListMade = true;
    return mapColoursWith(*shownList, made, map, table, count, transparent);
}

// Loads the first table's `count` colours (a grey ramp when `colours` is null): as they are,
// or reduced to colours chosen for them, which fill the first entries after a black entry 0
// when the screen shows entry 0 black.
void loadFirstTable(int16_t count, const uint8_t* colours) {
    uint8_t ramp[allEntries * 3];
    if (colours == nullptr) {
        for (int16_t i = 0; i < count; ++i) firstTableColour(i, ramp + i * 3);
        colours = ramp;
    }
    if (!reduced) {
        loadPalette(count, colours);
        holdEntries(count);
        return;
    }
    uint8_t chosen[planarEntries * 3] = {};
    int16_t first = zeroBlack ? 1 : 0;
    int16_t n = reduceColours(colours, count, static_cast<int16_t>(planarEntries - first), chosen + first * 3);
    loadPalette(static_cast<int16_t>(first + n), chosen);
    holdEntries(static_cast<int16_t>(first + n));
}

}  // namespace

void loadScreenPalette(int16_t count, const uint8_t* colours, int16_t background) {
    screenEntries = activeScreen.planar != 0 ? planarEntries : allEntries;
    zeroBlack = entryZeroShownBlack();
    firstColours = colours;
    firstCount = count > allEntries ? allEntries : count;
    reduced = firstCount > screenEntries;
    ::background = static_cast<uint8_t>(background);
    shownListMade = false;
    loadFirstTable(firstCount, colours);
    if (reduced && background < firstCount) {
        uint8_t map[colourMapEntries];
        mapColours(map, nullptr, firstCount, noTransparentIndex);
        ::background = map[background];
    }
}

uint8_t backgroundEntry() { return background; }

void releaseScreenPalette() {
    free(shownList);
    shownList = nullptr;
    shownListMade = false;
}

bool mapImageColours(uint8_t* map, const uint8_t* table, int16_t count, int16_t transparent) {
    if (table == nullptr) {
        if (!reduced) return false;
        count = firstCount;
    }
    return mapColours(map, table, count, transparent);
}
