// The real-mode address space as the video subsystem decodes it.
#pragma once

#include <stdint.h>

#include "machine.h"

// The 20-bit address a segment:offset reaches, wrapping at 1 MB as an 8086 does.
uint32_t linearAddress(FarPointer address);
// Works out the read and write routes again after the windows changed.
void routeWindows(Machine& m);
// A CPU read (loads the latches when it reaches video memory); FFh where nothing answers.
uint8_t cpuReadByte(Machine& m, uint32_t linear);
// A CPU write; it goes nowhere outside video memory and the BIOS data area.
void cpuWriteByte(Machine& m, uint32_t linear, uint8_t value);
// What a read would give, without touching the latches.
uint8_t peekByte(const Machine& m, uint32_t linear);
