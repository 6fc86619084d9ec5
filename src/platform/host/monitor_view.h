// What the monitor shows at this moment, for the displays that put it in front of a person:
// the picture, whether it changed in mode or colours, and where it sits on a 4:3 screen.
#pragma once

#include <stdint.h>

#include <vector>

#include "machine.h"
#include "pc_font.h"
#include "screen_render.h"

// The monitor's picture: the graphics screen, or the text screen drawn in the font (black
// when there is no font). The 256-colour modes take a fast road through a colour table.
void monitorPicture(const Machine& m, const PcFont& font, RgbImage& image);

// The mode and the colours, to tell when either changed.
struct MonitorState {
    uint16_t mode = 0xFFFF;
    ScreenLayout screen;
    DacColour colours[dacEntryCount] = {};
    uint8_t attributes[attributeRegisterCount] = {};
};
MonitorState monitorState(const Machine& m);
bool monitorStateIs(const MonitorState& state, const Machine& m);

// Where a picture lies on a 4:3 monitor drawn in an area of this many dots, each dot
// dotAspect times as tall as it is wide: as large as fits, centred.
struct ScreenRect {
    int x, y, width, height;
};
ScreenRect fitFourByThree(int areaWidth, int areaHeight, double dotAspect = 1.0);
