// The 16-colour planar writers: write mode 2 spreads a pixel's four bits over the planes,
// and the Bit Mask keeps the byte's other seven pixels as the latches hold them.
#include "planar.h"

#include "screen.h"
#include "vga_registers.h"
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

void putPixelsPlanar(const uint8_t* pixels, int16_t count) {
    RowCursor& c = rowCursor;
    uint16_t screenHeight = static_cast<uint16_t>(activeScreen.screenHeight);
    uint16_t screenWidth = static_cast<uint16_t>(activeScreen.screenWidth);
    for (int16_t i = 0; i < count; ++i) {
        if (c.row >= screenHeight) continue;
        if (c.column++ >= screenWidth) continue;
        if (c.bytesLeft == 0) c.pointer = videoAddress(c.linearOffset, c.bytesLeft);
        portOut16(VgaPort::graphicsIndex,
                  static_cast<uint16_t>(c.bitMask + static_cast<uint8_t>(GraphicsRegister::BitMask)));
        c.latchByte = farReadByte(c.pointer);
        farWriteByte(c.pointer, pixels[i]);
        c.bitMask = static_cast<uint16_t>(c.bitMask >> 1);
        if (c.bitMask < rightmostPixel) {
            c.bitMask = leftmostPixel;
            ++c.pointer.offset;
            ++c.linearOffset;
            --c.bytesLeft;
        }
    }
}
