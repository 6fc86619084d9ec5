// What the monitor shows at this moment, for the displays that put it in front of a person:
// the picture, whether it changed in mode or colours, and where it sits on a 4:3 screen.
#pragma once

#include <stdint.h>

#include <vector>

#include "pc_font.h"
#include "platform/host/model/model_view.h"
#include "screen_render.h"

// The monitor's picture: the graphics screen, or the text screen drawn in the font (black
// when there is no font). A graphics screen is read from the model a row at a time.
void monitorPicture(const Machine& m, const PcFont& font, RgbImage& image);

// The same picture as 32-bit pixels 00RRGGBBh, straight into a buffer of `pitchPixels` to a
// row (an SDL texture's, for one): its size first, then the pixels, at most as many as asked
// for, each the picture's pixel nearest to its centre. Drawing no more pixels than the
// window shows keeps a large mode cheap to follow while it is drawn.
void monitorSize(const Machine& m, const PcFont& font, int& width, int& height);
void drawMonitor(const Machine& m, const PcFont& font, uint32_t* pixels, int pitchPixels, int width, int height);

// True when the monitor shows a graphics screen of one colour all over, as every picture
// starts; `colour` is then that colour, 00RRGGBBh. A display can draw such a screen without
// drawing its pixels. It stops at the first pixel of another value.
bool monitorOfOneColour(const Machine& m, uint32_t& colour);

// Where a picture lies on a 4:3 monitor drawn in an area of this many dots, each dot
// dotAspect times as tall as it is wide: as large as fits, centred.
struct ScreenRect {
    int x, y, width, height;
};
ScreenRect fitFourByThree(int areaWidth, int areaHeight, double dotAspect = 1.0);
