// Moving a VESA window, by the BIOS's window function or, without one, through int 10h.
#include "../platform/video_bios.h"

void vesaSetWindow(FarPointer function, uint8_t window, uint16_t position) {
    if (isNullFarPointer(function)) {
        vesaWindowInterrupt(window, position);
    } else {
        farCallWindowFunction(function, window, position);
    }
}
