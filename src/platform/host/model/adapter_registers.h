// Hardware numbers that only the model of the adapter needs, beside the shared names of
// platform/vga_registers.h: attribute controller indexes, the rest of the VBE block layouts
// and the BIOS data area bytes the video BIOS keeps.
#pragma once

#include <stdint.h>

#include "platform/vga_registers.h"

// Four bit planes, one byte of each at every plane offset.
constexpr int planeCount = 4;

// Attribute controller registers, reached through port 3C0h: index write, then data write.
enum class AttributeRegister : uint8_t {
    Palette0 = 0x00,  // 0x00-0x0F: the sixteen palette registers
    ModeControl = 0x10,
    Overscan = 0x11,
    ColorPlaneEnable = 0x12,
    HorizontalPanning = 0x13,
    ColorSelect = 0x14,
};

namespace Vbe {
// VbeInfoBlock offsets.
constexpr uint16_t vbeSignature = 0x00;
constexpr uint16_t vbeVersion = 0x04;
constexpr uint16_t oemStringPtr = 0x06;
constexpr uint16_t capabilities = 0x0A;
constexpr uint16_t totalMemory = 0x12;  // in 64 KB units
constexpr uint16_t reservedArea = 0x22;  // where a BIOS may keep the mode list inside the block
constexpr uint16_t oemDataArea = 0x100;  // VBE 2.0: where the BIOS may keep its OEM strings

// ModeInfoBlock offsets beyond those the display reads.
constexpr uint16_t xCharSize = 0x16;
constexpr uint16_t yCharSize = 0x17;
constexpr uint16_t bankSize = 0x1C;
constexpr uint16_t numberOfImagePages = 0x1D;
constexpr uint16_t reserved1E = 0x1E;
constexpr uint16_t redMaskSize = 0x1F;  // then red position, green, blue, reserved pairs
constexpr uint16_t physBasePtr = 0x28;

constexpr uint16_t statusFailed = 0x014F;
constexpr uint8_t memoryModelDirect = 6;
constexpr uint8_t windowExists = 0x01;
constexpr uint8_t windowReadable = 0x02;
constexpr uint16_t modeNumberMask = 0x3FFF;  // bit 14 asks for the linear frame buffer
constexpr uint16_t dontClearMemory = 0x8000;
}  // namespace Vbe

constexpr uint16_t textWindowSegment = 0xB800;
constexpr uint16_t videoRomSegment = 0xC000;
