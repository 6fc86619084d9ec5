// What an adapter is: its base card, memory, monitor and, when it has one, its VESA BIOS with
// the mode list and each mode's ModeInfoBlock values.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/far_pointer.h"
#include "platform/vga_registers.h"

enum class BaseAdapter { none, ega, vga };

// F000:1320, where DOSBox's S3 BIOS keeps its window function, and the default of a profile.
constexpr FarPointer s3WindowFunction = {0x1320, 0xF000};

// One ModeInfoBlock as the BIOS answers 4F01h, with that call's status.
struct VesaModeInfo {
    uint16_t number = 0;
    uint16_t status = 0x004F;
    uint16_t attributes = 0x1B;
    uint8_t winAAttributes = 0x07;
    uint8_t winBAttributes = 0x00;
    uint16_t granularityKb = 64;
    uint16_t windowSizeKb = 64;
    uint16_t segmentA = graphicsWindowSegment;
    uint16_t segmentB = 0x0000;
    FarPointer windowFunction = {0, 0};
    uint16_t bytesPerScanLine = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t charWidth = 8;
    uint8_t charHeight = 16;
    uint8_t planes = 1;
    uint8_t bitsPerPixel = 8;
    uint8_t banks = 1;
    uint8_t memoryModel = 4;
    uint8_t bankSizeKb = 0;
    uint8_t imagePages = 0;
    uint8_t reserved1E = 1;
    uint8_t colourMasks[8] = {};  // red size, position; green; blue; reserved
    uint32_t physBasePtr = 0;
};

struct AdapterProfile {
    std::string name;
    BaseAdapter base = BaseAdapter::vga;
    uint32_t memoryBytes = 256 * 1024;
    bool monochrome = false;

    bool vesa = false;  // without one, every 4Fxxh call is ignored
    uint16_t controllerStatus = 0x004F;
    uint16_t vbeVersion = 0x0200;
    uint16_t totalMemory64k = 4;
    std::string oemString = "VESA BIOS";
    bool modeListInBlock = false;
    uint16_t controllerBlockBytes = 256;  // what 4F00h writes: 256, or 512 as VBE 2.0 may
    std::vector<uint16_t> modeList;  // without the FFFFh end mark
    std::vector<VesaModeInfo> modes;
    FarPointer windowFunction = s3WindowFunction;
    uint16_t windowPositionMask = 0xFFFF;  // the bits of DX the bank register keeps

    const VesaModeInfo* findMode(uint16_t number) const;
};

// The built-in adapters by name; false for any other name.
bool builtinProfile(const std::string& name, AdapterProfile& profile);
// Their names, the default first: svga, vga, ega, ega128, ega-mono, none.
std::vector<std::string> builtinProfileNames();
// The adapter of a run that names none: DOSBox's svga_s3.
constexpr char defaultAdapterName[] = "svga";
void addS3TrioModes(AdapterProfile& profile);

// The EGA information byte at 0040:0087: bits 6-5 memory (00 64 KB .. 11 256 KB), bit 1 mono.
uint8_t egaInfoByte(const AdapterProfile& profile);
// BL of AH=12h/BL=10h: 0 for 64 KB up to 3 for 256 KB and more.
uint8_t egaMemoryCode(const AdapterProfile& profile);

// The longest mode list either place can hold, end mark included.
constexpr size_t modeListRomCapacity = 4000;
constexpr size_t modeListBlockCapacity = (256 - 0x22) / 2;
