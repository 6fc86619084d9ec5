// Every port, register index and BIOS function number of the adapter, named once with its
// hardware value. The display code, the DOS platform and the adapter model all use these.
#pragma once

#include <stdint.h>

namespace VgaPort {
constexpr uint16_t attributeController = 0x3C0;  // index and data through one flip-flop
constexpr uint16_t sequencerIndex = 0x3C4;
constexpr uint16_t sequencerData = 0x3C5;
constexpr uint16_t dacReadIndex = 0x3C7;
constexpr uint16_t dacWriteIndex = 0x3C8;
constexpr uint16_t dacData = 0x3C9;
constexpr uint16_t graphicsIndex = 0x3CE;
constexpr uint16_t graphicsData = 0x3CF;
}  // namespace VgaPort

// Graphics controller registers, written as index (low byte) and value (high byte) to 3CEh.
enum class GraphicsRegister : uint8_t {
    SetReset = 0,
    EnableSetReset = 1,
    ColorCompare = 2,
    DataRotate = 3,      // bits 0-2 rotate count, bits 3-4 function select
    ReadMapSelect = 4,
    GraphicsMode = 5,    // bits 0-1 write mode, bit 3 read mode
    Miscellaneous = 6,
    ColorDontCare = 7,
    BitMask = 8,
};

enum class SequencerRegister : uint8_t {
    Reset = 0,
    ClockingMode = 1,
    MapMask = 2,
    CharacterMapSelect = 3,
    MemoryMode = 4,      // bit 3 chain-4
};

// The one 16-bit output that programs a graphics controller register.
constexpr uint16_t graphicsWord(GraphicsRegister index, uint8_t value) {
    return static_cast<uint16_t>(static_cast<uint8_t>(index) | (value << 8));
}

constexpr uint8_t graphicsWriteMode2 = 0x02;  // Graphics Mode: write mode 2, read mode 0

// Interrupt 10h, the video BIOS.
namespace VideoBios {
constexpr uint8_t interrupt = 0x10;
constexpr uint16_t setVideoMode = 0x0000;           // AH=00h, AL=mode
constexpr uint8_t dontClearMemory = 0x80;           // AL bit 7 of AH=00h, and of AH=0Fh's answer
constexpr uint16_t getVideoMode = 0x0F00;           // AH=0Fh: AL=mode
constexpr uint16_t loadFont8x14 = 0x1111;           // BL=block: ROM font, rows from the scan lines
constexpr uint16_t loadFont8x8 = 0x1112;
constexpr uint16_t setPaletteRegisters = 0x1002;    // ES:DX = 16 registers + overscan
constexpr uint16_t setDacBlock = 0x1012;            // BX=first, CX=count, ES:DX = R,G,B bytes
constexpr uint16_t alternateSelect = 0x1200;        // AH=12h with BL=10h: EGA information
constexpr uint8_t getEgaInfo = 0x10;                // the BL sub-function of AH=12h
constexpr uint8_t selectScanLines = 0x30;           // BL of AH=12h, AL=0/1/2: 200/350/400 lines
constexpr uint8_t select350Lines = 1;               //   from the next text mode set on (VGA)
constexpr uint8_t select400Lines = 2;
constexpr uint16_t readDisplayCombination = 0x1A00; // AL=1Ah when supported
constexpr uint8_t displayCombinationSupported = 0x1A;
constexpr uint8_t vgaMonochromeDisplay = 0x07;
constexpr uint8_t vgaColourDisplay = 0x08;

// The BIOS data area at 0040:0000: the bytes of it the video BIOS keeps.
constexpr uint16_t dataAreaSegment = 0x0040;
constexpr uint16_t dataAreaBytes = 256;
constexpr uint16_t equipmentWordOffset = 0x0010;
constexpr uint16_t modeByteOffset = 0x0049;         // the current mode
constexpr uint16_t columnsOffset = 0x004A;          // text columns
constexpr uint16_t pageSizeOffset = 0x004C;         // a word: bytes of one text page
constexpr uint16_t cursorPositionsOffset = 0x0050;  // eight pages of column, row
constexpr uint16_t cursorPositionsBytes = 16;
constexpr uint16_t crtcPortOffset = 0x0063;         // a word: the CRT controller's index port
constexpr uint16_t textRowsLessOneOffset = 0x0084;
constexpr uint16_t characterHeightOffset = 0x0085;
constexpr uint16_t egaInfoOffset = 0x0087;
constexpr uint16_t egaSwitchesOffset = 0x0088;
constexpr uint16_t vgaFlagsOffset = 0x0089;

// The EGA information byte, 0040:0087.
constexpr uint8_t egaInfoMemoryAndMonitor = 0x62;  // bits 6-5 memory size, bit 1 monochrome
constexpr uint8_t egaInfo256kColour = 0x60;
constexpr uint8_t egaInfoDontClear = 0x80;         // bit 7: the last mode set kept memory
constexpr uint8_t egaInfoMonochrome = 0x02;
constexpr uint8_t egaInfoMemoryShift = 5;
}  // namespace VideoBios

// The VESA BIOS Extension, through interrupt 10h and the window function.
namespace Vbe {
constexpr uint16_t getControllerInfo = 0x4F00;  // ES:DI = VbeInfoBlock
constexpr uint16_t getModeInfo = 0x4F01;        // CX=mode, ES:DI = ModeInfoBlock
constexpr uint16_t setMode = 0x4F02;            // BX=mode
constexpr uint16_t windowControl = 0x4F05;      // BH=0 set, BL=window, DX=position
constexpr uint16_t statusOk = 0x004F;
constexpr uint16_t endOfModeList = 0xFFFF;
constexpr uint16_t infoBlockSize = 256;        // ModeInfoBlock
constexpr uint16_t controllerBlockSize = 512;  // VbeInfoBlock as VBE 2.0 and later may write it
constexpr uint16_t largestWindowKb = 64;       // the most a real-mode segment reaches

// VbeInfoBlock offsets.
constexpr uint16_t videoModePtr = 0x0E;

// ModeInfoBlock offsets.
constexpr uint16_t modeAttributes = 0x00;
constexpr uint16_t winAAttributes = 0x02;
constexpr uint16_t winBAttributes = 0x03;
constexpr uint16_t winGranularity = 0x04;
constexpr uint16_t winSize = 0x06;
constexpr uint16_t winASegment = 0x08;
constexpr uint16_t winBSegment = 0x0A;
constexpr uint16_t winFuncPtr = 0x0C;
constexpr uint16_t bytesPerScanLine = 0x10;
constexpr uint16_t xResolution = 0x12;
constexpr uint16_t yResolution = 0x14;
constexpr uint16_t numberOfPlanes = 0x18;
constexpr uint16_t bitsPerPixel = 0x19;
constexpr uint16_t numberOfBanks = 0x1A;
constexpr uint16_t memoryModel = 0x1B;

// ModeAttributes bits: 0 supported, 1 extended information, 3 colour, 4 graphics.
constexpr uint16_t attributesRequired = 0x19;
constexpr uint16_t attributeExtendedInfo = 0x02;
constexpr uint8_t windowWritable = 0x04;          // WinA/WinB attributes bit 2
constexpr uint8_t memoryModelPlanar = 3;
constexpr uint8_t memoryModelPacked = 4;
}  // namespace Vbe

constexpr uint16_t graphicsWindowSegment = 0xA000;
