// The 16-colour planar writers: write mode 2 spreads a pixel's four bits over the planes,
// and the Bit Mask keeps the byte's other seven pixels as the latches hold them.
#include "planar.h"

#include "screen.h"
#include "../platform/vga_registers.h"
#include "video_memory.h"

namespace {

constexpr uint16_t leftmostPixel = 0x8000;
constexpr uint16_t rightmostPixel = 0x0100;

}  // namespace

void startRowPlanar(int16_t row, int16_t column) {
    RowCursor& c = rowCursor;
    c.row = static_cast<uint16_t>(row + activeScreen.offsetY);
    c.column = static_cast<uint16_t>(column + activeScreen.offsetX);
    c.linearOffset = static_cast<uint32_t>(c.row) *
                         static_cast<uint16_t>(activeScreen.bytesPerPlanarLine) +
                     (c.column >> 3);
    c.pointer = videoAddress(c.linearOffset, c.bytesLeft);
    c.bitMask = static_cast<uint16_t>(leftmostPixel >> (c.column & 7));
    portOut16(VgaPort::graphicsIndex,
              graphicsWord(GraphicsRegister::GraphicsMode, graphicsWriteMode2));
}

// The cursor's fields are worked on as locals, kept in registers across the port and memory
// calls, and stored back once.
void putPixelsPlanar(const uint8_t* pixels, int16_t count) {
    RowCursor& c = rowCursor;
    if (c.row >= static_cast<uint16_t>(activeScreen.screenHeight)) return;
    uint16_t screenWidth = static_cast<uint16_t>(activeScreen.screenWidth);
    uint16_t column = c.column;
    FarPointer pointer = c.pointer;
    uint32_t linearOffset = c.linearOffset;
    uint16_t bytesLeft = c.bytesLeft;
    uint16_t bitMask = c.bitMask;
    for (int16_t i = 0; i < count; ++i) {
        if (column++ >= screenWidth) continue;
        if (bytesLeft == 0) {
            uint16_t left;  // not bytesLeft itself, whose address would keep it out of a register
            pointer = videoAddress(linearOffset, left);
            bytesLeft = left;
        }
        portOut16(VgaPort::graphicsIndex,
                  static_cast<uint16_t>(bitMask + static_cast<uint8_t>(GraphicsRegister::BitMask)));
        c.latchByte = farReadByte(pointer);
        farWriteByte(pointer, pixels[i]);
        bitMask = static_cast<uint16_t>(bitMask >> 1);
        if (bitMask < rightmostPixel) {
            bitMask = leftmostPixel;
            ++pointer.offset;
            ++linearOffset;
            --bytesLeft;
        }
    }
    c.column = column;
    c.pointer = pointer;
    c.linearOffset = linearOffset;
    c.bytesLeft = bytesLeft;
    c.bitMask = bitMask;
}
