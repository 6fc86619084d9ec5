// A real-mode address, as the seam and the adapter model both hand it around.
#pragma once

#include <stdint.h>

// The processor reaches segment * 16 + offset.
struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};

// True for 0000:0000, which a VESA BIOS gives for "no window function".
inline bool isNullFarPointer(FarPointer p) { return p.offset == 0 && p.segment == 0; }
