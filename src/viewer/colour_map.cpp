// Nearest colours by the sum of squared differences of the 8-bit components, searched run by
// run: a run is passed over when even the nearest point of its box is farther than the best
// entry found. The search starts from a guess, which is mostly near, so that most runs are
// passed over; the runs are made once for the palette and serve every image drawn with it.
#include "colour_map.h"

#include "../platform/platform.h"

namespace {

constexpr int16_t leafEntries = 8;

void boxOf(const ListedColour* colours, int16_t count, ColourBox& box) {
    for (int16_t c = 0; c < 3; ++c) {
        box.low[c] = 255;
        box.high[c] = 0;
    }
    for (int16_t k = 0; k < count; ++k) {
        for (int16_t c = 0; c < 3; ++c) {
            uint8_t v = colours[k].colour[c];
            if (v < box.low[c]) box.low[c] = v;
            if (v > box.high[c]) box.high[c] = v;
        }
    }
}

// An insertion sort of a run by one component; equal values keep their order.
void sortRun(ListedColour* colours, int16_t count, int16_t component) {
    for (int16_t k = 1; k < count; ++k) {
        ListedColour e = colours[k];
        int16_t j = k;
        for (; j > 0 && colours[j - 1].colour[component] > e.colour[component]; --j) colours[j] = colours[j - 1];
        colours[j] = e;
    }
}

// Halves of a run, sorted along its widest component when `sorted`, down to runs of at most
// `leafEntries`. All runs end at the same depth, as the halves of a run differ by at most one
// entry, so there are at most 32 of 256 entries.
void makeRuns(ColourList& list, int16_t first, int16_t count, bool sorted) {
    ColourBox box;
    boxOf(list.colours + first, count, box);
    if (count <= leafEntries) {
        list.boxes[list.runs] = box;
        list.runStart[list.runs] = first;
        list.runStart[++list.runs] = static_cast<int16_t>(first + count);
        return;
    }
    int16_t widest = 0;
    for (int16_t c = 1; c < 3; ++c) {
        if (box.high[c] - box.low[c] > box.high[widest] - box.low[widest]) widest = c;
    }
    if (sorted) sortRun(list.colours + first, count, widest);
    int16_t half = static_cast<int16_t>(count / 2);
    makeRuns(list, first, half, sorted);
    makeRuns(list, static_cast<int16_t>(first + half), static_cast<int16_t>(count - half), sorted);
}

// The sum of the runs' boxes' sides: the smaller, the more runs a search passes over.
uint32_t spreadOfRuns(const ColourList& list) {
    uint32_t spread = 0;
    for (int16_t r = 0; r < list.runs; ++r) {
        for (int16_t c = 0; c < 3; ++c) spread += static_cast<uint32_t>(list.boxes[r].high[c] - list.boxes[r].low[c]);
    }
    return spread;
}

struct Search {
    const ColourList& list;
    int32_t red, green, blue;
    uint32_t bestDistance;
    uint8_t best;
    int16_t bestPlace;

    // A component's squared difference is added only while the sum can still win, as most
    // entries looked at lose on the first one or two. This and the box test are written into
    // the search, which the DOS build, compiled for size, would rather call (3% of an
    // animation's time with a table every frame, for 400 bytes).
    [[gnu::always_inline]] void consider(int16_t place) {
        const ListedColour& e = list.colours[place];
        int32_t delta = e.colour[0] - red;
        uint32_t d = static_cast<uint32_t>(delta * delta);
        if (d > bestDistance) return;
        delta = e.colour[1] - green;
        d += static_cast<uint32_t>(delta * delta);
        if (d > bestDistance) return;
        delta = e.colour[2] - blue;
        d += static_cast<uint32_t>(delta * delta);
        if (d > bestDistance || (d == bestDistance && e.number > best)) return;
        bestDistance = d;
        best = e.number;
        bestPlace = place;
    }

    static int32_t outside(int32_t v, uint8_t low, uint8_t high) {
        return v < low ? low - v : v > high ? v - high : 0;
    }

    // Whether the nearest point of a box is no farther than the best entry found.
    [[gnu::always_inline]] bool mayHoldNearer(const ColourBox& box) const {
        int32_t delta = outside(red, box.low[0], box.high[0]);
        uint32_t d = static_cast<uint32_t>(delta * delta);
        if (d > bestDistance) return false;
        delta = outside(green, box.low[1], box.high[1]);
        d += static_cast<uint32_t>(delta * delta);
        if (d > bestDistance) return false;
        delta = outside(blue, box.low[2], box.high[2]);
        d += static_cast<uint32_t>(delta * delta);
        return d <= bestDistance;
    }
};

void listInOrder(ColourList& list, const uint8_t* entries, EntryColour colourOf) {
    list.count = 0;
    for (int16_t j = 0; j < colourMapEntries; ++j) {
        if (!inEntrySet(entries, j)) continue;
        ListedColour& e = list.colours[list.count++];
        colourOf(static_cast<uint8_t>(j), e.colour);
        e.number = static_cast<uint8_t>(j);
    }
    list.inRuns = list.count;
    list.runs = 0;
}

// Each group's box: the smallest and largest of each component over its runs' boxes.
void groupRuns(ColourList& list) {
    for (int16_t r = 0; r < list.runs; ++r) {
        ColourBox& group = list.groups[r / runsInGroup];
        const ColourBox& box = list.boxes[r];
        bool first = r % runsInGroup == 0;
        for (int16_t c = 0; c < 3; ++c) {
            if (first || box.low[c] < group.low[c]) group.low[c] = box.low[c];
            if (first || box.high[c] > group.high[c]) group.high[c] = box.high[c];
        }
    }
}

}  // namespace

void listColours(ColourList& list, const uint8_t* entries, EntryColour colourOf) {
    listInOrder(list, entries, colourOf);
    if (list.count == 0) return;
    // A table whose neighbouring entries are alike, as a quantiser's ramps are, gives tighter
    // boxes cut in table order than by halving along the widest component.
    makeRuns(list, 0, list.count, true);
    uint32_t halved = spreadOfRuns(list);
    listInOrder(list, entries, colourOf);
    makeRuns(list, 0, list.count, false);
    if (spreadOfRuns(list) > halved) {
        listInOrder(list, entries, colourOf);
        makeRuns(list, 0, list.count, true);
    }
    groupRuns(list);
}

void addListedColour(ColourList& list, uint8_t number, const uint8_t* colour) {
    if (list.count >= colourMapEntries) return;
    ListedColour& e = list.colours[list.count++];
    for (int16_t c = 0; c < 3; ++c) e.colour[c] = colour[c];
    e.number = number;
}

uint8_t nearestListed(const ColourList& list, const uint8_t* colour, uint32_t* distance, int16_t* guess) {
    Search s = {list, colour[0], colour[1], colour[2], 0xFFFFFFFF, 0, 0};
    if (*guess >= 0 && *guess < list.count) s.consider(*guess);
    for (int16_t g = 0; g * runsInGroup < list.runs; ++g) {
        if (!s.mayHoldNearer(list.groups[g])) continue;
        int16_t last = static_cast<int16_t>(g * runsInGroup + runsInGroup);
        if (last > list.runs) last = list.runs;
        for (int16_t r = static_cast<int16_t>(g * runsInGroup); r < last; ++r) {
            if (!s.mayHoldNearer(list.boxes[r])) continue;
            for (int16_t k = list.runStart[r]; k < list.runStart[r + 1]; ++k) s.consider(k);
        }
    }
    for (int16_t k = list.inRuns; k < list.count; ++k) s.consider(k);
    *distance = s.bestDistance;
    *guess = s.bestPlace;
    return s.best;
}

void mapPixels(const uint8_t* map, uint8_t* pixels, int16_t count) {
    translateBytes(map, pixels, static_cast<uint16_t>(count));
}
