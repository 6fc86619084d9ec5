// The monitor's picture for the terminal, through libchafa: character cells in the colours
// the terminal takes, or an image in the terminal's own pixels (sixel or the kitty graphics
// protocol). Either way the picture is at 4:3 and centred, black around it.
//
// Scaled down, each dot (a half cell in half blocks, a pixel in an image) is the average of
// the picture's pixels it covers, so photographs look smooth; scaled up, each is the pixel
// nearest to its centre, so the screen's pixels stay sharp.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "monitor_view.h"
#include "screen_render.h"
#include "terminal_abilities.h"

// Removes every kitty image from the screen and from the terminal's memory.
constexpr char kittyDeleteAll[] = "\x1b_Ga=d,d=A\x1b\\";

// A colour as the terminal is told it: 0xRRGGBB in direct colour, a palette index in 256 or
// 16 colours, `terminalOwnColour` where the terminal keeps its own (no colours at all).
constexpr int32_t terminalOwnColour = -1;

// One character cell: its character and colours.
struct TerminalCell {
    uint32_t unicode;
    int32_t foreground;
    int32_t background;
    bool operator==(const TerminalCell& other) const {
        return unicode == other.unicode && foreground == other.foreground && background == other.background;
    }
};

// The colour a terminal of this depth shows for an RGB colour: itself, or the nearest colour
// of its palette (the 240 colours of the 256 that no theme changes, or the 16).
int32_t terminalColour(TerminalColours colours, const uint8_t rgb[3]);

// Whether every pixel of the picture is of one colour, as a screen just cleared.
bool pictureOfOneColour(const RgbImage& picture);

// The picture in `columns` x `rows` cells, each taken as cellAspect times as tall as wide:
// half blocks in colour, or ASCII characters in none. A picture of one colour is that colour
// throughout, the nearest of a palette, at no cost.
void pictureCells(const RgbImage& picture, TerminalColours colours, int columns, int rows, double cellAspect,
                  std::vector<TerminalCell>& cells);

// The picture as an image in the terminal's pixels, for `columns` x `rows` cells of
// cellWidth x cellHeight pixels: `bytes` are to be written with the cursor at `place`'s top
// left cell, and cover `place` (in cells).
struct TerminalImage {
    ScreenRect place{0, 0, 0, 0};
    std::string bytes;
};
void pictureImage(const RgbImage& picture, TerminalPixels pixels, ChafaTermInfo* sequences, int columns, int rows,
                  int cellWidth, int cellHeight, TerminalImage& image);
