// The table of screen modes the viewer may use, and the detection that fills it.
#pragma once

#include <stdint.h>

#include "../platform/platform.h"

struct DisplayMode {
    int16_t width;
    int16_t height;
    uint16_t modeNumber;
    int32_t pixelCount;
    uint32_t bankSize;         // bytes per window position; 0: no bank switching
    uint16_t bankStep;         // window granules per bank
    uint16_t bytesPerLine;     // line pitch: bytes per line, of one plane in planar modes
    uint16_t windowSegment;    // 0: the mode is not available
    FarPointer windowFunction;
    uint8_t windowNumber;      // 0 window A, 1 window B
    uint8_t planar;            // 0 packed 256 colours, 4 four bit planes
};

constexpr int16_t modeTableSize = 32;
constexpr int16_t builtInModeCount = 11;
constexpr int16_t firstVesaRow = 3;  // rows from here on are set through the VESA BIOS

// The standard modes first (13h, 10h, 12h), then the VESA rows; rows from modeCount on are unused.
extern DisplayMode modeTable[modeTableSize];
extern int16_t modeCount;

// 1 when there is a VGA, or an EGA with 256 KB on a colour monitor (egaFlag is then set);
// 0 when neither. Asks the BIOS each time it is called.
int16_t detectAdapter();
// The row of the mode table with this mode number, or null.
DisplayMode* findModeEntry(uint16_t modeNumber);
// detectAdapter(), then, unless -v, -e or an EGA rules VESA out, fills the VESA rows with
// the windows and pitches the VESA BIOS gives and appends the drawable modes it lists
// beyond the table's own, as long as the table has room. Gives detectAdapter()'s answer.
int16_t discoverVesaModes();
