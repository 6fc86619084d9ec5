// The 16-colour planar writers: write mode 2 spreads a pixel's four bits over the planes,
// and the Bit Mask keeps the byte's other seven pixels as the latches hold them.
#include "planar.h"

#include "screen.h"
#include "../platform/vga_registers.h"
#include "video_memory.h"

namespace {

constexpr uint16_t leftmostPixel = 0x8000;
constexpr uint16_t rightmostPixel = 0x0100;
constexpr uint16_t bitMaskIndex = static_cast<uint8_t>(GraphicsRegister::BitMask);

// The cursor has run past the end of its bank: the window moves to the next one. The window
// function may change any segment register, so the video segment is named again.
void nextBank() {
    RowCursor& c = rowCursor;
    uint16_t left;
    c.pointer = videoAddress(c.linearOffset, left);
    c.bytesLeft = left;
    farUseSegment(c.pointer.segment);
}

// Writes `count` pixels (at least one) at the cursor, all of them on the screen. For each: the
// bank check, the Bit Mask output, the read that loads the latches and the write. The bank can
// only run out where the cursor moves on to the next byte, so it is checked there, and moved
// when a pixel follows. The pointer's offset, the mask and the byte read stay in registers
// over the run.
[[gnu::noinline]] void writeVisible(const uint8_t* pixels, uint16_t count) {
    RowCursor& c = rowCursor;
    if (c.bytesLeft == 0) nextBank();
    uint16_t offset = c.pointer.offset;
    uint16_t bitMask = c.bitMask;
    uint8_t latchByte;
    for (;;) {
        portOut16(VgaPort::graphicsIndex, static_cast<uint16_t>(bitMask + bitMaskIndex));
        latchByte = farReadAt(offset);
        farWriteAt(offset, *pixels++);
        bitMask = static_cast<uint16_t>(bitMask >> 1);
        if (bitMask < rightmostPixel) {
            bitMask = leftmostPixel;
            ++offset;
            ++c.linearOffset;
            if (--c.bytesLeft == 0 && count > 1) {
                c.pointer.offset = offset;
                nextBank();
                offset = c.pointer.offset;
            }
        }
        if (--count == 0) break;
    }
    c.pointer.offset = offset;
    c.bitMask = bitMask;
    c.latchByte = latchByte;
}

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

// Pixels at columns from the screen's width on are dropped without moving the pointer or the
// mask; the column counts on past them, and a column that wraps past 65535 comes back on.
void putPixelsPlanar(const uint8_t* pixels, int16_t count) {
    RowCursor& c = rowCursor;
    if (c.row >= static_cast<uint16_t>(activeScreen.screenHeight) || count <= 0) return;
    uint16_t screenWidth = static_cast<uint16_t>(activeScreen.screenWidth);
    farUseSegment(c.pointer.segment);
    uint16_t column = c.column;
    for (uint16_t done = 0, total = static_cast<uint16_t>(count); done < total;) {
        uint16_t left = static_cast<uint16_t>(total - done);
        uint16_t n;
        if (column >= screenWidth) {
            uint16_t toWrap = static_cast<uint16_t>(0 - column);
            n = toWrap != 0 && toWrap < left ? toWrap : left;
        } else {
            uint16_t room = static_cast<uint16_t>(screenWidth - column);
            n = room < left ? room : left;
            writeVisible(pixels + done, n);
        }
        column = static_cast<uint16_t>(column + n);
        done = static_cast<uint16_t>(done + n);
    }
    c.column = column;
}
