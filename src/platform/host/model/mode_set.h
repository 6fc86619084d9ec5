// Mode sets as a VGA or EGA BIOS performs them: registers to the mode's defaults, default
// colours, memory cleared, the BIOS data area updated.
#pragma once

#include <stdint.h>

#include "machine.h"

// AH=00h: AL bits 0-6 the mode, bit 7 keeps memory. False when the card has no such mode;
// nothing changes then.
bool setStandardMode(Machine& m, uint8_t al);
// 4F02h for a mode number of 100h or more: false when the BIOS does not offer it.
bool setVesaMode(Machine& m, uint16_t modeNumber, bool clearMemory);
