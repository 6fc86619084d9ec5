// Nearest colours among the palette entries on the screen, and the maps through which an
// image is drawn with them.
#pragma once

#include <stdint.h>

constexpr int16_t colourMapEntries = 256;

// One bit for each of the 256 entries, entry n in bit n % 8 of byte n / 8.
constexpr int16_t entrySetBytes = colourMapEntries / 8;
inline bool inEntrySet(const uint8_t* set, int16_t entry) { return (set[entry >> 3] >> (entry & 7)) & 1; }
inline void addToEntrySet(uint8_t* set, int16_t entry) {
    set[entry >> 3] = static_cast<uint8_t>(set[entry >> 3] | (1 << (entry & 7)));
}

// One entry on the screen: its colour (8-bit red, green, blue as the map sees it) and number.
struct ListedColour {
    uint8_t colour[3];
    uint8_t number;
};

// The smallest and largest of each component over a run of listed entries.
struct ColourBox {
    uint8_t low[3], high[3];
};

// The listed entries are cut into runs of at most 8 alike colours, each with the box that
// holds it: the list is halved, in table order or along its widest component (whichever gives
// the smaller boxes), and each half again, until the runs are short enough. Every four runs in
// a row also have a box round them all, looked at first. Entries added after the runs were
// made follow them and are looked at one by one.
constexpr int16_t colourRuns = 32;
constexpr int16_t runsInGroup = 4;
struct ColourList {
    ListedColour colours[colourMapEntries];
    ColourBox boxes[colourRuns];
    ColourBox groups[colourRuns / runsInGroup];
    int16_t runStart[colourRuns + 1];
    int16_t runs;
    int16_t inRuns;
    int16_t count;
};

// The colour of one listed entry, written to `colour` as red, green, blue.
typedef void (*EntryColour)(uint8_t entry, uint8_t* colour);

// Lists the entries of `entries`, their colours from `colourOf`, and makes the runs.
void listColours(ColourList& list, const uint8_t* entries, EntryColour colourOf);
// Adds one entry to the list, after the runs.
void addListedColour(ColourList& list, uint8_t number, const uint8_t* colour);
// The listed entry nearest to `colour` (red, green, blue): the smallest sum of squared
// differences, ties to the lowest number; its distance in `distance`. The list must not be
// empty. `*guess` is a place in the list whose entry is likely near (the answer for the
// colour before, as neighbouring entries of a table are often alike), which only speeds up the
// search; the answer's place is left there.
uint8_t nearestListed(const ColourList& list, const uint8_t* colour, uint32_t* distance, int16_t* guess);

// Replaces each of `count` pixel indices by its map entry.
void mapPixels(const uint8_t* map, uint8_t* pixels, int16_t count);
