// Power-on of the modelled machine with the profile it is handed.
#include "power_on.h"

#include <string.h>

#include <algorithm>

#include "mode_set.h"

namespace {

// The video ROM: its signature, then where the VESA BIOS keeps its mode list and OEM string
// (C000:2EAB and the string right after the list, as DOSBox's S3 BIOS has them).
void buildVideoRom(Machine& m) {
    std::vector<uint8_t>& rom = m.videoRom;
    std::fill(rom.begin(), rom.end(), 0);
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = static_cast<uint8_t>(videoRomBytes / 512);
    uint32_t at = modeListRomOffset;
    if (!m.profile.modeListInBlock) {
        for (uint16_t modeNumber : m.profile.modeList) {
            rom[at++] = static_cast<uint8_t>(modeNumber);
            rom[at++] = static_cast<uint8_t>(modeNumber >> 8);
        }
        rom[at++] = 0xFF;
        rom[at++] = 0xFF;
    }
    m.oemStringOffset = static_cast<uint16_t>(at);
    size_t room = videoRomBytes - at - 1;
    memcpy(&rom[at], m.profile.oemString.c_str(), std::min(room, m.profile.oemString.size()));
}

// The BIOS data area bytes a program may look at, as DOSBox's BIOS leaves them at start.
void initBiosData(Machine& m) {
    memset(m.biosData, 0, sizeof m.biosData);
    using namespace VideoBios;
    m.biosData[equipmentWordOffset] = 0x26;  // equipment word D426h: 80-column colour display
    m.biosData[equipmentWordOffset + 1] = 0xD4;
    m.biosData[pageSizeOffset] = 0x00;  // text page size 1000h
    m.biosData[pageSizeOffset + 1] = 0x10;
    m.biosData[crtcPortOffset] = 0xD4;  // CRT controller at 3D4h
    m.biosData[crtcPortOffset + 1] = 0x03;
    m.biosData[egaSwitchesOffset] = 0x09;
    m.biosData[vgaFlagsOffset] = 0x51;
}

}  // namespace

void resetMachine(Machine& m, const AdapterProfile& profile) {
    m.profile = profile;
    m.bitMaskIndexDecoded = m.decodesAdapterPorts() ? static_cast<uint8_t>(GraphicsRegister::BitMask) : 0xFF;
    m.memory.resize(profile.memoryBytes);
    m.biosCalls.clear();
    m.windowCalls = WindowFunctionCalls();
    buildVideoRom(m);
    initBiosData(m);
    m.nextTextScanLines = vgaTextScanLines;
    setStandardMode(m, powerOnMode);
}
