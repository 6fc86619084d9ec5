// The video BIOS calls of the display, as interrupt 10h from real mode.
#include "../video_bios.h"

#include "../vga_registers.h"

namespace {

struct VideoRegisters {
    uint32_t ax;
    uint32_t bx = 0;
    uint32_t cx = 0;
    uint32_t dx = 0;
    uint32_t di = 0;
};

// Video BIOSes, VESA ones most of all, are not careful with registers: every general
// register is taken as changed, BP is saved, and ES (the segment of the buffers, which is
// the program's own) and the direction flag are set again afterwards.
void videoInterrupt(VideoRegisters& r) {
    uint32_t si;
    asm volatile("pushl %%ebp\n\t"
                 "int %[vector]\n\t"
                 "popl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es\n\t"
                 "cld"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+D"(r.di), "=S"(si)
                 : [vector] "i"(VideoBios::interrupt)
                 : "memory", "cc");
}

uint32_t nearOffset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

DisplayCombination biosReadDisplayCombination() {
    VideoRegisters r{VideoBios::readDisplayCombination};
    videoInterrupt(r);
    return DisplayCombination{static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.bx),
                              static_cast<uint8_t>(r.bx >> 8)};
}

uint8_t biosGetEgaInfo() {
    VideoRegisters r{VideoBios::alternateSelect};
    r.bx = VideoBios::getEgaInfo;
    videoInterrupt(r);
    return static_cast<uint8_t>(r.bx);
}

uint16_t vesaGetControllerInfo(uint8_t* block) {
    VideoRegisters r{Vbe::getControllerInfo};
    r.di = nearOffset(block);
    videoInterrupt(r);
    return static_cast<uint16_t>(r.ax);
}

uint16_t vesaGetModeInfo(uint16_t modeNumber, uint8_t* block) {
    VideoRegisters r{Vbe::getModeInfo};
    r.cx = modeNumber;
    r.di = nearOffset(block);
    videoInterrupt(r);
    return static_cast<uint16_t>(r.ax);
}

uint8_t biosGetVideoMode() {
    VideoRegisters r{VideoBios::getVideoMode};
    videoInterrupt(r);
    return static_cast<uint8_t>(r.ax);
}

void biosSetVideoMode(uint8_t modeNumber) {
    VideoRegisters r{static_cast<uint32_t>(VideoBios::setVideoMode | modeNumber)};
    videoInterrupt(r);
}

void vesaSetMode(uint16_t modeNumber) {
    VideoRegisters r{Vbe::setMode};
    r.bx = modeNumber;
    videoInterrupt(r);
}

void biosSetPaletteRegisters(const uint8_t* registers) {
    VideoRegisters r{VideoBios::setPaletteRegisters};
    r.dx = nearOffset(registers);
    videoInterrupt(r);
}

void biosSetDacBlock(const uint8_t* colours) {
    VideoRegisters r{VideoBios::setDacBlock};
    r.bx = 0;
    r.cx = 256;
    r.dx = nearOffset(colours);
    videoInterrupt(r);
}

void vesaWindowInterrupt(uint8_t window, uint16_t position) {
    VideoRegisters r{Vbe::windowControl};
    r.bx = window;
    r.dx = position;
    videoInterrupt(r);
}

void biosLoadTextFont(uint16_t function) {
    VideoRegisters r{function};
    r.bx = 0;
    videoInterrupt(r);
}

void biosSelectScanLines(uint8_t scanLines) {
    VideoRegisters r{static_cast<uint32_t>(VideoBios::alternateSelect | scanLines)};
    r.bx = VideoBios::selectScanLines;
    videoInterrupt(r);
}
