// Video memory through the adapter's window: bank switching, the 256-colour row writers and
// the screen fill.
#include "video_memory.h"

#include "screen.h"
#include "../platform/vga_registers.h"
#include "../platform/video_bios.h"

RowCursor rowCursor;
const FarPointer videoBase = {0, graphicsWindowSegment};

namespace {

constexpr uint16_t noBankLimit = 0xFFFF;
constexpr uint16_t mode13 = 0x13;

uint16_t smallerUnsigned(uint16_t a, uint16_t b) { return a < b ? a : b; }

// How many of `count` pixels from a picture column on the cursor's row reach the screen:
// none below its height, none beyond the picture's or the screen's width.
int16_t visibleCount(int16_t pictureColumn, int16_t count) {
    if (rowCursor.row >= static_cast<uint16_t>(activeScreen.screenHeight)) return 0;
    int16_t limit = activeScreen.pictureWidth < activeScreen.screenWidth
                        ? activeScreen.pictureWidth
                        : activeScreen.screenWidth;
    int16_t visible = static_cast<int16_t>(limit - pictureColumn);
    return count < visible ? count : visible;
}

void fillBanked(uint8_t value) {
    int32_t total = static_cast<int32_t>(activeScreen.screenHeight) * activeScreen.activeMode.bytesPerLine;
    for (int32_t position = 0; position < total;) {
        uint16_t bytesLeft;
        FarPointer p = videoAddress(static_cast<uint32_t>(position), bytesLeft);
        int32_t n = static_cast<int32_t>(bytesLeft);
        if (total - position < n) n = total - position;
        farFill(p, value, static_cast<uint16_t>(n));
        position += n;
    }
}

void fillPlanar(uint8_t colour) {
    portOut16(VgaPort::graphicsIndex, graphicsWord(GraphicsRegister::SetReset, colour));
    portOut16(VgaPort::graphicsIndex, graphicsWord(GraphicsRegister::EnableSetReset, 0x0F));
    uint16_t bytes = static_cast<uint16_t>(activeScreen.screenHeight *
                                           activeScreen.bytesPerPlanarLine);
    farFill(videoBase, 0xFF, bytes);
    portOut16(VgaPort::graphicsIndex, graphicsWord(GraphicsRegister::EnableSetReset, 0));
}

}  // namespace

FarPointer videoAddress(uint32_t offset, uint16_t& bytesLeft) {
    const DisplayMode& mode = activeScreen.activeMode;
    if (mode.bankSize == 0) {
        bytesLeft = noBankLimit;
        return {static_cast<uint16_t>(offset), mode.windowSegment};
    }
    int16_t bank = static_cast<int16_t>(offset / mode.bankSize);
    if (bank != activeScreen.currentBank) {
        vesaSetWindow(mode.windowFunction, mode.windowNumber,
                      static_cast<uint16_t>(bank * mode.bankStep));
        activeScreen.currentBank = bank;
    }
    uint32_t inBank = offset % mode.bankSize;
    uint32_t remaining = mode.bankSize - inBank;
    bytesLeft = remaining < noBankLimit ? static_cast<uint16_t>(remaining) : noBankLimit;
    return {static_cast<uint16_t>(inBank % 16),
            static_cast<uint16_t>(mode.windowSegment + inBank / 16)};
}

void startRow256(int16_t row, int16_t column) {
    rowCursor.row = static_cast<uint16_t>(row + activeScreen.offsetY);
    rowCursor.column = static_cast<uint16_t>(column + activeScreen.offsetX);
    rowCursor.linearOffset = static_cast<uint32_t>(rowCursor.row) * activeScreen.activeMode.bytesPerLine +
                             rowCursor.column;
    rowCursor.pointer = videoAddress(rowCursor.linearOffset, rowCursor.bytesLeft);
}

// A run that crosses a bank end is copied in parts, one per bank it touches: once for any
// mode whose bank holds a screen line, more often for a mode with smaller banks.
void putPixels256(const uint8_t* pixels, int16_t count) {
    uint16_t start = rowCursor.column;
    int16_t pictureColumn = static_cast<int16_t>(start - activeScreen.offsetX);
    int16_t pictureRow = static_cast<int16_t>(rowCursor.row - activeScreen.offsetY);
    rowCursor.column = static_cast<uint16_t>(start + count);
    int16_t visible = visibleCount(pictureColumn, count);
    if (visible <= 0) return;
    for (int16_t done = 0; done < visible;) {
        startRow256(pictureRow, static_cast<int16_t>(pictureColumn + done));
        uint16_t part = smallerUnsigned(static_cast<uint16_t>(visible - done), rowCursor.bytesLeft);
        farCopy(rowCursor.pointer, pixels + done, part);
        done = static_cast<int16_t>(done + part);
    }
    rowCursor.column = static_cast<uint16_t>(start + count);
}

// The cursor's pointer follows the run from stretch to stretch within a bank; where a skip or
// a stretch reaches the bank's end, the address is made again from the column.
void putOpaquePixels256(const uint8_t* pixels, int16_t count, uint8_t transparent) {
    uint16_t start = rowCursor.column;
    int16_t pictureColumn = static_cast<int16_t>(start - activeScreen.offsetX);
    int16_t pictureRow = static_cast<int16_t>(rowCursor.row - activeScreen.offsetY);
    int16_t visible = visibleCount(pictureColumn, count);
    uint16_t at = 0;     // the column of the run that the pointer stands at
    uint16_t left = 0;   // bytes of the bank from the pointer on; 0: no pointer yet
    FarPointer pointer = rowCursor.pointer;
    for (uint16_t done = 0, total = static_cast<uint16_t>(visible > 0 ? visible : 0); done < total;) {
        done = static_cast<uint16_t>(done + bytesOfValue(pixels + done, total - done, transparent));
        uint16_t length = bytesBeforeValue(pixels + done, total - done, transparent);
        while (length > 0) {
            uint16_t skip = static_cast<uint16_t>(done - at);
            if (skip < left) {
                pointer.offset = static_cast<uint16_t>(pointer.offset + skip);
                left = static_cast<uint16_t>(left - skip);
            } else {
                startRow256(pictureRow, static_cast<int16_t>(pictureColumn + done));
                pointer = rowCursor.pointer;
                left = rowCursor.bytesLeft;
            }
            uint16_t part = smallerUnsigned(length, left);
            farCopy(pointer, pixels + done, part);
            pointer.offset = static_cast<uint16_t>(pointer.offset + part);
            left = static_cast<uint16_t>(left - part);
            done = static_cast<uint16_t>(done + part);
            length = static_cast<uint16_t>(length - part);
            at = done;
        }
    }
    rowCursor.column = static_cast<uint16_t>(start + count);
}

void clearScreen(int16_t colour) {
    uint8_t value = static_cast<uint8_t>(colour);
    if (activeScreen.planar != 0) {
        fillPlanar(value);
    } else if (activeScreen.modeNumber == mode13) {
        farFill(videoBase, value,
                static_cast<uint16_t>(activeScreen.screenHeight * activeScreen.screenWidth));
    } else {
        fillBanked(value);
    }
}
