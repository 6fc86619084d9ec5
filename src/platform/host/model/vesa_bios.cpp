// The VESA BIOS Extension: controller and mode information, mode sets and window moves,
// through interrupt 10h and through the BIOS's window function. A card without a VESA BIOS
// ignores every 4Fxxh call: AX comes back as it went in, the caller's block untouched.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "vesa_bios.h"

#include "memory_map.h"
#include "mode_set.h"

namespace {

void putWord(uint8_t* block, uint16_t offset, uint16_t value) {
    block[offset] = static_cast<uint8_t>(value);
    block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void putFarPointer(uint8_t* block, uint16_t offset, FarPointer pointer) {
    putWord(block, offset, pointer.offset);
    putWord(block, static_cast<uint16_t>(offset + 2), pointer.segment);
}

// The mode list inside the caller's block, which far reads then find at the block's
// pretend real-mode address.
FarPointer putModeListInBlock(Machine& m, uint8_t* block) {
    uint16_t at = Vbe::reservedArea;
    for (uint16_t modeNumber : m.profile.modeList) {
        putWord(block, at, modeNumber);
        at = static_cast<uint16_t>(at + 2);
    }
    putWord(block, at, Vbe::endOfModeList);
    m.controllerBlock = block;
    return {static_cast<uint16_t>(controllerBlockAddress.offset + Vbe::reservedArea),
            controllerBlockAddress.segment};
}

void fillModeInfo(const VesaModeInfo& info, uint8_t* block) {
    memset(block, 0, Vbe::infoBlockSize);
    putWord(block, Vbe::modeAttributes, info.attributes);
    block[Vbe::winAAttributes] = info.winAAttributes;
    block[Vbe::winBAttributes] = info.winBAttributes;
    putWord(block, Vbe::winGranularity, info.granularityKb);
    putWord(block, Vbe::winSize, info.windowSizeKb);
    putWord(block, Vbe::winASegment, info.segmentA);
    putWord(block, Vbe::winBSegment, info.segmentB);
    putFarPointer(block, Vbe::winFuncPtr, info.windowFunction);
    putWord(block, Vbe::bytesPerScanLine, info.bytesPerScanLine);
    putWord(block, Vbe::xResolution, info.width);
    putWord(block, Vbe::yResolution, info.height);
    block[Vbe::xCharSize] = info.charWidth;
    block[Vbe::yCharSize] = info.charHeight;
    block[Vbe::numberOfPlanes] = info.planes;
    block[Vbe::bitsPerPixel] = info.bitsPerPixel;
    block[Vbe::numberOfBanks] = info.banks;
    block[Vbe::memoryModel] = info.memoryModel;
    block[Vbe::bankSize] = info.bankSizeKb;
    block[Vbe::numberOfImagePages] = info.imagePages;
    block[Vbe::reserved1E] = info.reserved1E;
    memcpy(block + Vbe::redMaskSize, info.colourMasks, sizeof info.colourMasks);
    putWord(block, Vbe::physBasePtr, static_cast<uint16_t>(info.physBasePtr));
    putWord(block, Vbe::physBasePtr + 2, static_cast<uint16_t>(info.physBasePtr >> 16));
}

// 4F05h, BH=0. The window must exist in the mode in force and the position, as far as the
// bank register keeps it, must lie within adapter memory; otherwise nothing moves.
bool moveWindow(Machine& m, uint8_t window, uint16_t position) {
    if (window > 1 || (m.windows[window].attributes & Vbe::windowExists) == 0) return false;
    uint16_t kept = position & m.profile.windowPositionMask;
    VideoWindow& target = m.windows[window];
    if (static_cast<uint64_t>(kept) * target.granularityBytes >= m.memory.totalBytes()) return false;
    target.position = kept;
    routeAccesses(m);
    m.traceEvent("window " + std::to_string(window) + " " + std::to_string(kept));
    return true;
}

bool sameAddress(FarPointer a, FarPointer b) { return a.segment == b.segment && a.offset == b.offset; }

}  // namespace

// A BIOS of 256 bytes answers as for a caller without the 'VBE2' signature, the OEM string in
// the ROM. One of 512 bytes writes the whole block, its OEM string in the second half, as
// VBE 2.0 BIOSes answer a 'VBE2' caller and as some answer anyone.
uint16_t vesaGetControllerInfo(Machine& m, uint8_t* block) {
    m.called(Vbe::getControllerInfo);
    if (!m.profile.vesa) return Vbe::getControllerInfo;
    if (m.profile.controllerStatus != Vbe::statusOk) return m.profile.controllerStatus;
    uint16_t bytes = m.profile.controllerBlockBytes;
    if (bytes == Vbe::controllerBlockSize) {
        m.controllerBlockArrivedClear = std::all_of(block, block + bytes, [](uint8_t b) { return b == 0; });
    }
    memset(block, 0, bytes);
    memcpy(block + Vbe::vbeSignature, "VESA", 4);
    putWord(block, Vbe::vbeVersion, m.profile.vbeVersion);
    FarPointer oemString = {m.oemStringOffset, videoRomSegment};
    if (bytes == Vbe::controllerBlockSize) {
        size_t length = std::min<size_t>(m.profile.oemString.size(), bytes - Vbe::oemDataArea - 1);
        memcpy(block + Vbe::oemDataArea, m.profile.oemString.c_str(), length);
        // The block's pretend far address, as for a mode list kept in it.
        oemString = {static_cast<uint16_t>(controllerBlockAddress.offset + Vbe::oemDataArea),
                     controllerBlockAddress.segment};
        m.controllerBlock = block;
    }
    putFarPointer(block, Vbe::oemStringPtr, oemString);
    FarPointer modeList = m.profile.modeListInBlock ? putModeListInBlock(m, block)
                                                    : FarPointer{modeListRomOffset, videoRomSegment};
    putFarPointer(block, Vbe::videoModePtr, modeList);
    putWord(block, Vbe::totalMemory, m.profile.totalMemory64k);
    return Vbe::statusOk;
}

uint16_t vesaGetModeInfo(Machine& m, uint16_t modeNumber, uint8_t* block) {
    m.called(Vbe::getModeInfo);
    if (!m.profile.vesa) return Vbe::getModeInfo;
    const VesaModeInfo* info = m.profile.findMode(modeNumber);
    if (info == nullptr) return Vbe::statusFailed;
    if (info->status != Vbe::statusOk) return info->status;
    fillModeInfo(*info, block);
    return Vbe::statusOk;
}

// BX bit 15 keeps memory, bit 14 (linear frame buffer) is accepted and has no effect here.
// Standard mode numbers are set as AH=00h sets them.
void vesaSetMode(Machine& m, uint16_t modeNumber) {
    m.called(Vbe::setMode);
    char text[16];
    snprintf(text, sizeof text, "vesamode %03X", modeNumber);
    m.traceEvent(text);
    if (!m.profile.vesa) return;
    uint16_t number = modeNumber & Vbe::modeNumberMask;
    bool clear = (modeNumber & Vbe::dontClearMemory) == 0;
    if (number < 0x100) {
        setStandardMode(m, static_cast<uint8_t>(number | (clear ? 0 : VideoBios::dontClearMemory)));
    } else {
        setVesaMode(m, number, clear);
    }
}

void vesaWindowInterrupt(Machine& m, uint8_t window, uint16_t position) {
    m.called(Vbe::windowControl);
    if (m.profile.vesa) moveWindow(m, window, position);
}

void farCallWindowFunction(Machine& m, FarPointer function, uint8_t window, uint16_t position) {
    WindowFunctionCalls& calls = m.windowCalls;
    if (sameAddress(function, noWindowFunction)) {
        ++calls.ignored;
    } else if (m.profile.vesa && sameAddress(function, m.profile.windowFunction)) {
        ++(moveWindow(m, window, position) ? calls.performed : calls.refused);
    } else {
        ++calls.elsewhere;
        calls.lastElsewhere = function;
    }
}
