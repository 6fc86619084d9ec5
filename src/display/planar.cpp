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

// One pixel at `offset`: its Bit Mask output, the read that loads the latches, the write.
inline uint8_t writePixel(uint16_t offset, uint16_t bitMask, uint8_t pixel) {
    portOut16(VgaPort::graphicsIndex, static_cast<uint16_t>(bitMask + bitMaskIndex));
    uint8_t latchByte = farReadAt(offset);
    farWriteAt(offset, pixel);
    return latchByte;
}

// The eight pixels of the byte at `offset`, from its leftmost on: with the masks constants,
// nothing but each pixel's own output, read and write is left between them.
inline uint8_t writeWholeByte(uint16_t offset, const uint8_t* pixels) {
    writePixel(offset, 0x8000, pixels[0]);
    writePixel(offset, 0x4000, pixels[1]);
    writePixel(offset, 0x2000, pixels[2]);
    writePixel(offset, 0x1000, pixels[3]);
    writePixel(offset, 0x0800, pixels[4]);
    writePixel(offset, 0x0400, pixels[5]);
    writePixel(offset, 0x0200, pixels[6]);
    return writePixel(offset, 0x0100, pixels[7]);
}

// Writes `count` pixels (at least one) at the cursor, all of them on the screen. The bank can
// only run out where the cursor moves on to the next byte, so it is checked before each pixel
// that is written there; the window moves at the same pixels as when every pixel checked.
// Pixels that fill a byte from its leftmost on go eight at a time, as many bytes as the bank
// holds; the others one at a time. The pointer's offset, the mask and the byte read stay in
// registers over the run.
[[gnu::noinline]] void writeVisible(const uint8_t* pixels, uint16_t count) {
    RowCursor& c = rowCursor;
    uint16_t offset = c.pointer.offset;
    uint16_t bitMask = c.bitMask;
    uint8_t latchByte = c.latchByte;
    do {
        if (c.bytesLeft == 0) {
            c.pointer.offset = offset;
            nextBank();
            offset = c.pointer.offset;
        }
        uint16_t bytes = static_cast<uint16_t>(count >> 3);
        if (bitMask == leftmostPixel && bytes != 0) {
            if (bytes > c.bytesLeft) bytes = c.bytesLeft;
            c.bytesLeft = static_cast<uint16_t>(c.bytesLeft - bytes);
            c.linearOffset += bytes;
            count = static_cast<uint16_t>(count - (bytes << 3));
            do {
                latchByte = writeWholeByte(offset, pixels);
                pixels += 8;
                ++offset;
            } while (--bytes != 0);
        } else {
            latchByte = writePixel(offset, bitMask, *pixels++);
            bitMask = static_cast<uint16_t>(bitMask >> 1);
            if (bitMask < rightmostPixel) {
                bitMask = leftmostPixel;
                ++offset;
                ++c.linearOffset;
                --c.bytesLeft;
            }
            --count;
        }
    } while (count != 0);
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
