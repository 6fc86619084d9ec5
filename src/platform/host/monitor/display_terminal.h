// The screen drawn in the terminal the program runs in: graphics as half blocks in 24-bit
// colour, each character cell two dots of the picture (the upper half in the foreground
// colour, the lower half in the background colour); text modes as text in the PC's colours.
// The keyboard is read in raw mode and its escape sequences turned into PC key codes.
#pragma once

#include <stdint.h>

#include <vector>

#include "platform/host/display_backend.h"
#include "screen_render.h"

extern const DisplayBackend terminalDisplay;

// One character cell: the PC character (a half block in graphics modes) and its colours.
struct TerminalCell {
    uint16_t unicode;
    uint8_t foreground[3];
    uint8_t background[3];
    bool operator==(const TerminalCell& other) const;
};

// A picture on a terminal of this many columns and rows, at 4:3 and centred, black around it.
// A cell is taken as twice as tall as it is wide unless cellAspect (height / width) says
// otherwise. Each dot is the picture's pixel nearest to the dot's centre.
void halfBlockCells(const RgbImage& picture, int columns, int rows, double cellAspect,
                    std::vector<TerminalCell>& cells);
