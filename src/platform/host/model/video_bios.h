// Interrupt 10h's standard functions on a machine: what the seam's BIOS calls (video_bios.h
// of the platform) do on the Linux build. Each counts itself in the machine's BIOS calls.
#pragma once

#include <stdint.h>

#include "machine.h"

// AL, BL and BH after AX=1A00h.
struct DisplayCombinationCodes {
    uint8_t al;
    uint8_t activeCode;
    uint8_t alternateCode;
};

DisplayCombinationCodes biosReadDisplayCombination(Machine& m);
uint8_t biosGetEgaInfo(Machine& m);
uint8_t biosGetVideoMode(Machine& m);
void biosSetVideoMode(Machine& m, uint8_t modeNumber);
void biosLoadTextFont(Machine& m, uint16_t function);
void biosSelectScanLines(Machine& m, uint8_t scanLines);
void biosSetPaletteRegisters(Machine& m, const uint8_t* registers);
void biosSetDacBlock(Machine& m, const uint8_t* colours);
