// Boxes cut over the entries of a colour table, each entry counting once: the pixels are not
// seen before the palette has to be loaded.
#include "colour_reduction.h"

namespace {

constexpr int16_t tableEntries = 256;
constexpr int16_t egaCells = 64;
constexpr uint8_t egaStep = 85;

struct Box {
    int16_t start, length;
};

uint8_t componentOf(const uint8_t* table, uint8_t entry, int16_t component) { return table[entry * 3 + component]; }

// The widest spread of one component among the box's colours, and that component.
int16_t spreadOf(const uint8_t* table, const uint8_t* order, const Box& box, int16_t* widest) {
    int16_t best = 0;
    *widest = 0;
    for (int16_t c = 0; c < 3; ++c) {
        uint8_t low = 255, high = 0;
        for (int16_t k = box.start; k < box.start + box.length; ++k) {
            uint8_t v = componentOf(table, order[k], c);
            if (v < low) low = v;
            if (v > high) high = v;
        }
        if (high - low > best) {
            best = static_cast<int16_t>(high - low);
            *widest = c;
        }
    }
    return best;
}

// An insertion sort of the box's entries by one component; entries of equal value keep their
// order, so the cut is the same on every machine.
void sortBox(const uint8_t* table, uint8_t* order, const Box& box, int16_t component) {
    for (int16_t k = static_cast<int16_t>(box.start + 1); k < box.start + box.length; ++k) {
        uint8_t entry = order[k];
        uint8_t v = componentOf(table, entry, component);
        int16_t j = k;
        for (; j > box.start && componentOf(table, order[j - 1], component) > v; --j) order[j] = order[j - 1];
        order[j] = entry;
    }
}

// Where a sorted box is cut: between two values of the component, where the two parts lie
// closest about their means in it (the largest sum of each part's squared sum over its count),
// so that groups of colours stay whole. The box's spread is not 0, so there is such a place.
int16_t bestCut(const uint8_t* table, const uint8_t* order, const Box& box, int16_t component) {
    uint32_t total = 0;
    for (int16_t k = 0; k < box.length; ++k) total += componentOf(table, order[box.start + k], component);
    uint32_t left = 0, bestScore = 0;
    int16_t best = static_cast<int16_t>(box.length / 2);
    for (int16_t cut = 1; cut < box.length; ++cut) {
        uint8_t before = componentOf(table, order[box.start + cut - 1], component);
        left += before;
        if (before == componentOf(table, order[box.start + cut], component)) continue;
        uint32_t right = total - left;
        // Halved, so that the sum of the two stays within 32 bits.
        uint32_t score = left * left / static_cast<uint32_t>(cut) / 2 +
                         right * right / static_cast<uint32_t>(box.length - cut) / 2;
        if (score > bestScore) {
            bestScore = score;
            best = cut;
        }
    }
    return best;
}

// Splits boxes until there are `wanted` or none has two colours; the number of boxes.
int16_t cutBoxes(const uint8_t* table, int16_t count, int16_t wanted, uint8_t* order, Box* boxes) {
    for (int16_t i = 0; i < count; ++i) order[i] = static_cast<uint8_t>(i);
    boxes[0] = Box{0, count};
    int16_t boxCount = 1;
    while (boxCount < wanted) {
        int16_t chosen = -1, chosenSpread = 0, component = 0;
        for (int16_t b = 0; b < boxCount; ++b) {
            int16_t widest = 0;
            int16_t spread = spreadOf(table, order, boxes[b], &widest);
            if (spread > chosenSpread) {
                chosen = b;
                chosenSpread = spread;
                component = widest;
            }
        }
        if (chosen < 0) break;
        Box& box = boxes[chosen];
        sortBox(table, order, box, component);
        int16_t half = bestCut(table, order, box, component);
        boxes[boxCount++] = Box{static_cast<int16_t>(box.start + half), static_cast<int16_t>(box.length - half)};
        box.length = half;
    }
    return boxCount;
}

void meanOf(const uint8_t* table, const uint8_t* order, const Box& box, uint8_t* colour) {
    for (int16_t c = 0; c < 3; ++c) {
        uint32_t sum = 0;
        for (int16_t k = box.start; k < box.start + box.length; ++k) sum += componentOf(table, order[k], c);
        colour[c] = static_cast<uint8_t>((sum + static_cast<uint32_t>(box.length / 2)) / static_cast<uint32_t>(box.length));
    }
}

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

// The EGA colours: those of the table itself when there are no more than `wanted`, in the
// order the table first holds them; else the `n` chosen colours on the EGA's levels, one that
// an earlier one has already taken giving way to the EGA colour that the most table entries
// are nearest to and none has taken. Rewrites `chosen`.
int16_t chooseEgaColours(const uint8_t* table, int16_t count, int16_t wanted, uint8_t* chosen, int16_t n) {
    uint16_t entriesNear[egaCells] = {};
    uint8_t cells[mostReducedColours];
    int16_t distinct = 0;
    for (int16_t i = 0; i < count; ++i) {
        uint8_t cell = egaCellOf(table + i * 3);
        if (entriesNear[cell]++ != 0) continue;
        if (distinct < wanted) cells[distinct] = cell;
        ++distinct;
    }
    if (distinct > wanted) {
        bool taken[egaCells] = {};
        for (int16_t k = 0; k < n; ++k) {
            uint8_t cell = egaCellOf(chosen + k * 3);
            if (taken[cell]) {
                int16_t most = -1;
                for (int16_t j = 0; j < egaCells; ++j) {
                    if (!taken[j] && entriesNear[j] > 0 && (most < 0 || entriesNear[j] > entriesNear[most])) most = j;
                }
                cell = static_cast<uint8_t>(most);
            }
            taken[cell] = true;
            cells[k] = cell;
        }
        distinct = n;
    }
    for (int16_t k = 0; k < distinct; ++k) colourOfCell(cells[k], chosen + k * 3);
    return distinct;
}

}  // namespace

int16_t reduceColours(const uint8_t* table, int16_t count, int16_t wanted, bool egaLevels, uint8_t* chosen) {
    if (count > tableEntries) count = tableEntries;
    if (wanted > mostReducedColours) wanted = mostReducedColours;
    if (count <= 0 || wanted <= 0) return 0;
    uint8_t order[tableEntries];
    Box boxes[mostReducedColours];
    int16_t boxCount = cutBoxes(table, count, wanted, order, boxes);
    for (int16_t b = 0; b < boxCount; ++b) meanOf(table, order, boxes[b], chosen + b * 3);
    if (egaLevels) return chooseEgaColours(table, count, wanted, chosen, boxCount);
    return boxCount;
}
