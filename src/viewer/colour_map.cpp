// Nearest colours by the sum of squared differences of the 8-bit components, searched down a
// tree of boxes: a box is passed over when even its nearest point is farther than the best
// entry found, and of two halves the nearer is searched first. The tree is made once for the
// palette and serves every image drawn with it.
#include "colour_map.h"

namespace {

constexpr int16_t leafEntries = 16;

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

void makeTree(ColourList& list, int16_t node, int16_t first, int16_t count) {
    ColourBox& box = list.boxes[node];
    boxOf(list.colours + first, count, box);
    if (count <= leafEntries) return;
    int16_t widest = 0;
    for (int16_t c = 1; c < 3; ++c) {
        if (box.high[c] - box.low[c] > box.high[widest] - box.low[widest]) widest = c;
    }
    sortRun(list.colours + first, count, widest);
    int16_t half = static_cast<int16_t>(count / 2);
    makeTree(list, static_cast<int16_t>(2 * node + 1), first, half);
    makeTree(list, static_cast<int16_t>(2 * node + 2), static_cast<int16_t>(first + half),
             static_cast<int16_t>(count - half));
}

struct Search {
    const ColourList& list;
    int32_t red, green, blue;
    uint32_t bestDistance;
    uint8_t best;
    int16_t bestPlace;

    // A component's squared difference is added only while the sum can still win, as most
    // entries looked at lose on the first one or two.
    void consider(int16_t place) {
        const ListedColour& e = list.colours[place];
        int32_t delta = e.colour[0] - red;
        uint32_t d = static_cast<uint32_t>(delta * delta);
        if (d > bestDistance) return;
        delta = e.colour[1] - green;
        d += static_cast<uint32_t>(delta * delta);
        if (d > bestDistance) return;
        delta = e.colour[2] - blue;
        d += static_cast<uint32_t>(delta * delta);
        if (d < bestDistance || (d == bestDistance && e.number < best)) {
            bestDistance = d;
            best = e.number;
            bestPlace = place;
        }
    }

    static int32_t outside(int32_t v, uint8_t low, uint8_t high) {
        return v < low ? low - v : v > high ? v - high : 0;
    }

    // The squared distance from the colour to the nearest point of a box.
    uint32_t boxDistance(int16_t node) const {
        const ColourBox& box = list.boxes[node];
        int32_t r = outside(red, box.low[0], box.high[0]);
        int32_t g = outside(green, box.low[1], box.high[1]);
        int32_t b = outside(blue, box.low[2], box.high[2]);
        return static_cast<uint32_t>(r * r + g * g + b * b);
    }

    // The run of `count` entries from `first` under `node`, whose box lies `near` away.
    void searchNode(int16_t node, int16_t first, int16_t count, uint32_t near) {
        if (near > bestDistance) return;
        if (count <= leafEntries) {
            for (int16_t k = first; k < first + count; ++k) consider(k);
            return;
        }
        int16_t half = static_cast<int16_t>(count / 2);
        int16_t low = static_cast<int16_t>(2 * node + 1), high = static_cast<int16_t>(low + 1);
        uint32_t lowNear = boxDistance(low), highNear = boxDistance(high);
        if (lowNear <= highNear) {
            searchNode(low, first, half, lowNear);
            searchNode(high, static_cast<int16_t>(first + half), static_cast<int16_t>(count - half), highNear);
        } else {
            searchNode(high, static_cast<int16_t>(first + half), static_cast<int16_t>(count - half), highNear);
            searchNode(low, first, half, lowNear);
        }
    }
};

}  // namespace

void listColours(ColourList& list, const uint8_t* entries, EntryColour colourOf) {
    list.count = 0;
    for (int16_t j = 0; j < colourMapEntries; ++j) {
        if (!inEntrySet(entries, j)) continue;
        ListedColour& e = list.colours[list.count++];
        colourOf(static_cast<uint8_t>(j), e.colour);
        e.number = static_cast<uint8_t>(j);
    }
    list.inTree = list.count;
    if (list.count > 0) makeTree(list, 0, 0, list.count);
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
    if (list.inTree > 0) s.searchNode(0, 0, list.inTree, s.boxDistance(0));
    for (int16_t k = list.inTree; k < list.count; ++k) s.consider(k);
    *distance = s.bestDistance;
    *guess = s.bestPlace;
    return s.best;
}

// Each pixel is read, looked up and written before the next is read: left to gather four
// lookups into one word, the compiler spends more instructions joining them than it saves.
void mapPixels(const uint8_t* map, uint8_t* pixels, int16_t count) {
    uint8_t* end = pixels + count;
    for (; end - pixels >= 8; pixels += 8) {
        pixels[0] = map[pixels[0]];
        pixels[1] = map[pixels[1]];
        pixels[2] = map[pixels[2]];
        pixels[3] = map[pixels[3]];
        pixels[4] = map[pixels[4]];
        pixels[5] = map[pixels[5]];
        pixels[6] = map[pixels[6]];
        pixels[7] = map[pixels[7]];
    }
    for (; pixels < end; ++pixels) *pixels = map[*pixels];
}
