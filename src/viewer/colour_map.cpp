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
    int16_t colour[3];
    uint32_t bestDistance;
    uint8_t best;
    int16_t bestPlace;

    void consider(int16_t place) {
        const ListedColour& e = list.colours[place];
        uint32_t d = 0;
        for (int16_t c = 0; c < 3; ++c) {
            int16_t delta = static_cast<int16_t>(e.colour[c] - colour[c]);
            d += static_cast<uint32_t>(static_cast<int32_t>(delta) * delta);
        }
        if (d < bestDistance || (d == bestDistance && e.number < best)) {
            bestDistance = d;
            best = e.number;
            bestPlace = place;
        }
    }

    // The squared distance from the colour to the nearest point of a box.
    uint32_t boxDistance(int16_t node) const {
        const ColourBox& box = list.boxes[node];
        uint32_t d = 0;
        for (int16_t c = 0; c < 3; ++c) {
            int16_t delta = colour[c] < box.low[c] ? static_cast<int16_t>(box.low[c] - colour[c])
                            : colour[c] > box.high[c] ? static_cast<int16_t>(colour[c] - box.high[c])
                                                      : 0;
            d += static_cast<uint32_t>(static_cast<int32_t>(delta) * delta);
        }
        return d;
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
    Search s = {list, {colour[0], colour[1], colour[2]}, 0xFFFFFFFF, 0, 0};
    if (*guess >= 0 && *guess < list.count) s.consider(*guess);
    if (list.inTree > 0) s.searchNode(0, 0, list.inTree, s.boxDistance(0));
    for (int16_t k = list.inTree; k < list.count; ++k) s.consider(k);
    *distance = s.bestDistance;
    *guess = s.bestPlace;
    return s.best;
}

void mapPixels(const uint8_t* map, uint8_t* pixels, int16_t count) {
    uint8_t* end = pixels + count;
    for (; end - pixels >= 4; pixels += 4) {
        uint8_t a = map[pixels[0]], b = map[pixels[1]], c = map[pixels[2]], d = map[pixels[3]];
        pixels[0] = a;
        pixels[1] = b;
        pixels[2] = c;
        pixels[3] = d;
    }
    for (; pixels < end; ++pixels) *pixels = map[*pixels];
}
