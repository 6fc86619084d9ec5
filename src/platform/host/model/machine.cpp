// Power-on of the modelled machine, and its start from the environment before main runs.
#include "machine.h"

#include <string.h>

#include <algorithm>

#include "platform/host/host_settings.h"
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
    m.biosData[0x10] = 0x26;  // equipment word D426h: 80-column colour display
    m.biosData[0x11] = 0xD4;
    m.biosData[0x4C] = 0x00;  // text page size 1000h
    m.biosData[0x4D] = 0x10;
    m.biosData[0x63] = 0xD4;  // CRT controller at 3D4h
    m.biosData[0x64] = 0x03;
    m.biosData[0x88] = 0x09;
    m.biosData[0x89] = 0x51;
}

Machine& startMachine(Machine& m) {
    resetMachine(m, hostSettings().profile);
    return m;
}

}  // namespace

void resetMachine(Machine& m, const AdapterProfile& profile) {
    m.profile = profile;
    m.memory.resize(profile.memoryBytes);
    m.biosCalls.clear();
    m.windowCalls = WindowFunctionCalls();
    buildVideoRom(m);
    initBiosData(m);
    m.nextTextScanLines = 400;
    setStandardMode(m, 0x03);
}

Machine* runningMachine = nullptr;

Machine& startedMachine() {
    static Machine instance;
    static Machine& started = startMachine(instance);
    runningMachine = &started;
    return started;
}

// The environment is read, and a bad value reported, before main.
static Machine& startedBeforeMain = startedMachine();
