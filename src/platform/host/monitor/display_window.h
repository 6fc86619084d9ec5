// The screen in an SDL window: the monitor's picture at 4:3 with nearest-neighbour scaling
// and black borders, on the whole desktop or, with GIFVIEW_WINDOWED=1, in a resizable window.
#pragma once

#include "display.h"

extern const DisplayBackend windowDisplay;
