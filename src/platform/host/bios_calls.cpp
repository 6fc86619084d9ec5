// The seam's video BIOS and VESA calls, and its far call to a window function, on the
// running machine.
#include "platform/video_bios.h"

#include "running_machine.h"
#include "platform/host/model/vesa_bios.h"
#include "platform/host/model/video_bios.h"

DisplayCombination biosReadDisplayCombination() {
    DisplayCombinationCodes codes = biosReadDisplayCombination(machine());
    return {codes.al, codes.activeCode, codes.alternateCode};
}

uint8_t biosGetEgaInfo() { return biosGetEgaInfo(machine()); }

uint16_t vesaGetControllerInfo(uint8_t* block) { return vesaGetControllerInfo(machine(), block); }

uint16_t vesaGetModeInfo(uint16_t modeNumber, uint8_t* block) {
    return vesaGetModeInfo(machine(), modeNumber, block);
}

uint8_t biosGetVideoMode() { return biosGetVideoMode(machine()); }

void biosSetVideoMode(uint8_t modeNumber) { biosSetVideoMode(machine(), modeNumber); }

void biosLoadTextFont(uint16_t function) { biosLoadTextFont(machine(), function); }

void biosSelectScanLines(uint8_t scanLines) { biosSelectScanLines(machine(), scanLines); }

void vesaSetMode(uint16_t modeNumber) { vesaSetMode(machine(), modeNumber); }

void biosSetPaletteRegisters(const uint8_t* registers) { biosSetPaletteRegisters(machine(), registers); }

void biosSetDacBlock(const uint8_t* colours) { biosSetDacBlock(machine(), colours); }

void vesaWindowInterrupt(uint8_t window, uint16_t position) { vesaWindowInterrupt(machine(), window, position); }

FarPointer noWindowFunctionAddress() { return noWindowFunction; }

void farCallWindowFunction(FarPointer function, uint8_t window, uint16_t position) {
    farCallWindowFunction(machine(), function, window, position);
}
