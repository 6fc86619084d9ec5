// The VESA BIOS Extension on a machine: what the seam's VESA calls and its far call to a
// window function do on the Linux build.
#pragma once

#include <stdint.h>

#include "machine.h"
#include "platform/far_pointer.h"

// A pretend address in the program's code: a far return and nothing else.
constexpr FarPointer noWindowFunction = {0x0100, 0x0070};

uint16_t vesaGetControllerInfo(Machine& m, uint8_t* block);
uint16_t vesaGetModeInfo(Machine& m, uint16_t modeNumber, uint8_t* block);
void vesaSetMode(Machine& m, uint16_t modeNumber);
void vesaWindowInterrupt(Machine& m, uint8_t window, uint16_t position);
// Counted in the machine's window calls: performed or refused at the BIOS's window function,
// ignored at noWindowFunction, and anywhere else noted as such.
void farCallWindowFunction(Machine& m, FarPointer function, uint8_t window, uint16_t position);
