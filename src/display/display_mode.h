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

extern DisplayMode modeTable[modeTableSize];
extern int16_t modeCount;

int16_t detectAdapter();
DisplayMode* findModeEntry(uint16_t modeNumber);
int16_t discoverVesaModes();
