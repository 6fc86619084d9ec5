// Interrupt 10h's standard functions, answered per card as DOSBox's machines answer them.
#include "video_bios.h"

#include <stdio.h>

#include <string>

#include "mode_set.h"

namespace {

std::string hexByte(uint8_t value) {
    char text[4];
    snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace

// Only a VGA BIOS has the display combination call; the others leave AX as it was (AL 00h)
// and BX as the caller set it, here 0000h.
DisplayCombinationCodes biosReadDisplayCombination(Machine& m) {
    m.called(VideoBios::readDisplayCombination);
    if (!m.hasVgaRegisters()) return {0x00, 0x00, 0x00};
    uint8_t display = m.profile.monochrome ? VideoBios::vgaMonochromeDisplay : VideoBios::vgaColourDisplay;
    return {VideoBios::displayCombinationSupported, display, 0x00};
}

// An EGA or VGA BIOS answers with BL = its memory (0 64 KB .. 3 256 KB); without one BL stays.
uint8_t biosGetEgaInfo(Machine& m) {
    m.called(VideoBios::alternateSelect);
    return m.profile.base == BaseAdapter::none ? VideoBios::getEgaInfo : egaMemoryCode(m.profile);
}

// The mode byte of the data area, with bit 7 set when the last mode set kept memory.
uint8_t biosGetVideoMode(Machine& m) {
    m.called(VideoBios::getVideoMode);
    return static_cast<uint8_t>(m.biosData[VideoBios::modeByteOffset] |
                                (m.biosData[VideoBios::egaInfoOffset] & VideoBios::egaInfoDontClear));
}

void biosSetVideoMode(Machine& m, uint8_t modeNumber) {
    m.called(VideoBios::setVideoMode);
    m.traceEvent("setmode " + hexByte(modeNumber));
    setStandardMode(m, modeNumber);
}

// The ROM font in text mode: as many rows as its height fits into the scan lines.
void biosLoadTextFont(Machine& m, uint16_t function) {
    m.called(function);
    uint8_t height = function == VideoBios::loadFont8x8 ? 8 : 14;
    m.traceEvent(height == 8 ? "font 8x8" : "font 8x14");
    if (m.profile.base == BaseAdapter::none || m.screen.kind != ScreenKind::text) return;
    m.biosData[VideoBios::textRowsLessOneOffset] = static_cast<uint8_t>(m.textScanLines / height - 1);
    m.biosData[VideoBios::characterHeightOffset] = height;
}

// Only a VGA BIOS has the call; 200, 350 or 400 lines from the next text mode set on.
void biosSelectScanLines(Machine& m, uint8_t scanLines) {
    m.called(VideoBios::alternateSelect | VideoBios::selectScanLines);
    static const uint16_t lines[] = {200, 350, vgaTextScanLines};
    if (!m.hasVgaRegisters() || scanLines > 2) return;
    m.nextTextScanLines = lines[scanLines];
}

void biosSetPaletteRegisters(Machine& m, const uint8_t* registers) {
    m.called(VideoBios::setPaletteRegisters);
    m.traceEvent("palette-registers");
    if (m.profile.base == BaseAdapter::none) return;
    for (int i = 0; i < paletteRegisterCount; ++i) m.attributes.setPalette(i, registers[i]);
    m.attributes.set(AttributeRegister::Overscan, registers[paletteRegisterCount]);
}

void biosSetDacBlock(Machine& m, const uint8_t* colours) {
    m.called(VideoBios::setDacBlock);
    m.traceEvent("dac");
    if (!m.hasVgaRegisters()) return;
    for (int i = 0; i < dacEntryCount; ++i) {
        m.dac.setEntry(i, colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]);
    }
}
