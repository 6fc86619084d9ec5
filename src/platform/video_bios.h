// The video BIOS, the BIOS data area byte and the VESA BIOS Extension, as the display uses
// them. Each platform implements these calls: the DOS build with interrupt 10h, the Linux
// build on its model of the adapter. Statuses are returned only where someone reads them.
#pragma once

#include <stdint.h>

#include "platform.h"

struct DisplayCombination {
    uint8_t al;             // 1Ah when the call is supported
    uint8_t activeCode;     // BL
    uint8_t alternateCode;  // BH
};

// AX=1A00h.
DisplayCombination biosReadDisplayCombination();
// AH=12h, BL=10h: gives BL after the call, which stays 10h without an EGA or VGA BIOS.
uint8_t biosGetEgaInfo();
// AX=4F00h with ES:DI at a 512-byte block, the most any VBE version writes; gives AX.
uint16_t vesaGetControllerInfo(uint8_t* block);
// AX=4F01h, CX=mode, ES:DI at a 256-byte block; gives AX.
uint16_t vesaGetModeInfo(uint16_t modeNumber, uint8_t* block);
// AH=0Fh: gives AL.
uint8_t biosGetVideoMode();
// AH=00h, AL=mode.
void biosSetVideoMode(uint8_t modeNumber);
// AX=1111h (8x14) or 1112h (8x8), BL=0: the ROM font into block 0 in text mode, which sets
// the rows of the text screen from its scan lines.
void biosLoadTextFont(uint16_t function);
// AH=12h, BL=30h, AL=0/1/2: 200, 350 or 400 scan lines for the next text mode set (VGA).
void biosSelectScanLines(uint8_t scanLines);
// AX=4F02h, BX=mode.
void vesaSetMode(uint16_t modeNumber);
// AX=1002h, ES:DX at 16 palette registers and the overscan register.
void biosSetPaletteRegisters(const uint8_t* registers);
// AX=1012h, BX=0, CX=256, ES:DX at 768 bytes of 6-bit red, green, blue.
void biosSetDacBlock(const uint8_t* colours);
// AX=4F05h through interrupt 10h, for a mode whose BIOS gives no window function.
void vesaWindowInterrupt(uint8_t window, uint16_t position);

// Moves a VESA window: a far call to the mode's window function, or interrupt 10h when the
// BIOS named none. Shared code, built on the calls above.
void vesaSetWindow(FarPointer function, uint8_t window, uint16_t position);
