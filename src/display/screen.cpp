// Choosing the mode that best fits a picture, setting it, and centring the picture on it.
#include "screen.h"

#include "flags.h"
#include "../platform/vga_registers.h"
#include "../platform/video_bios.h"

ActiveScreen activeScreen;

namespace {

constexpr int16_t egaModeRow = 1;
constexpr int16_t widestWithOwnBlack = 800;
constexpr uint8_t vesaCarrierMode = 0x13;

bool holds(const DisplayMode& row, int16_t pictureHeight, int16_t pictureWidth) {
    return row.width >= pictureWidth && row.height >= pictureHeight;
}

// Whether the row is a better choice than the best so far.
bool isBetter(const DisplayMode& row, const DisplayMode& best, int16_t pictureHeight,
              int16_t pictureWidth) {
    bool bestHolds = holds(best, pictureHeight, pictureWidth);
    if (holds(row, pictureHeight, pictureWidth)) {
        if (!bestHolds) return true;
        return row.pixelCount < best.pixelCount ||
               (row.pixelCount == best.pixelCount && row.planar == 0);
    }
    return !bestHolds && row.pixelCount > best.pixelCount;
}

const DisplayMode& bestRow(int16_t pictureHeight, int16_t pictureWidth, int16_t colourCount) {
    if (egaFlag != 0) return modeTable[egaModeRow];
    const DisplayMode* best = &modeTable[0];
    for (int16_t i = 1; i < modeCount; ++i) {
        const DisplayMode& row = modeTable[i];
        if (row.windowSegment == 0) continue;
        if (colourCount > 16 && row.planar != 0) continue;
        if (isBetter(row, *best, pictureHeight, pictureWidth)) best = &row;
    }
    return *best;
}

constexpr uint8_t standardTextRows = 25;
constexpr uint16_t scanLines350 = 350;

uint8_t dataAreaByte(uint16_t offset) { return farReadByte({offset, VideoBios::dataAreaSegment}); }

// The colour and monochrome text modes of the CGA, EGA and VGA BIOS.
bool isTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

bool hasMoreRows(uint8_t rows) { return rows > standardTextRows; }

int16_t centre(int16_t screenSize, int16_t pictureSize) {
    return pictureSize < screenSize ? static_cast<int16_t>((screenSize - pictureSize) / 2) : 0;
}

}  // namespace

void chooseMode(int16_t pictureHeight, int16_t pictureWidth, int16_t colourCount,
                uint16_t* modeNumber, uint16_t* planar, int16_t* screenHeight,
                int16_t* screenWidth) {
    const DisplayMode& chosen = bestRow(pictureHeight, pictureWidth, colourCount);
    *modeNumber = chosen.modeNumber;
    *planar = chosen.planar;
    *screenHeight = chosen.height;
    *screenWidth = chosen.width;
    activeScreen.forceBlack = chosen.width > widestWithOwnBlack ? 1 : blackOption;
}

void setUpScreen(int16_t pictureHeight, int16_t pictureWidth, int16_t colourCount) {
    ActiveScreen& s = activeScreen;
    s.pictureHeight = pictureHeight;
    s.pictureWidth = pictureWidth;
    chooseMode(pictureHeight, pictureWidth, colourCount, &s.modeNumber, &s.planar,
               &s.screenHeight, &s.screenWidth);
    setVideoMode(s.modeNumber);
    if (s.planar != 0) s.bytesPerPlanarLine = static_cast<int16_t>(s.activeMode.bytesPerLine);
    s.offsetY = centre(s.screenHeight, pictureHeight);
    s.offsetX = centre(s.screenWidth, pictureWidth);
}

void setVideoMode(uint16_t modeNumber) {
    DisplayMode* row = findModeEntry(modeNumber);
    if (row != nullptr && row - modeTable >= firstVesaRow) {
        biosSetVideoMode(vesaCarrierMode);
        vesaSetMode(modeNumber);
    } else {
        biosSetVideoMode(static_cast<uint8_t>(modeNumber));
    }
    if (row != nullptr) activeScreen.activeMode = *row;
    activeScreen.currentBank = -1;
}

// Bit 7 of the mode number says only that the last mode set kept video memory; the mode
// itself is in the other bits, and setting it without bit 7 gives a clean screen.
void saveVideoMode() {
    activeScreen.startupMode = biosGetVideoMode() & ~VideoBios::dontClearMemory;
    activeScreen.startupRows = static_cast<uint8_t>(dataAreaByte(VideoBios::textRowsLessOneOffset) + 1);
    activeScreen.startupFontHeight = dataAreaByte(VideoBios::characterHeightOffset);
}

// A text screen of more rows than the mode gives (43 or 50 with the 8x8 font, 28 with the
// 8x14 one on a VGA) is made again as DOS's MODE command makes it: the scan lines first,
// then the mode, then the font.
void restoreVideoMode() {
    uint8_t mode = activeScreen.startupMode;
    if (!isTextMode(mode) || !hasMoreRows(activeScreen.startupRows)) {
        setVideoMode(mode);
        return;
    }
    uint16_t scanLines = static_cast<uint16_t>(activeScreen.startupRows * activeScreen.startupFontHeight);
    // An EGA BIOS has no such call and passes it over; its text modes have 350 lines anyway.
    biosSelectScanLines(scanLines <= scanLines350 ? VideoBios::select350Lines : VideoBios::select400Lines);
    setVideoMode(mode);
    if (activeScreen.startupFontHeight == 8) biosLoadTextFont(VideoBios::loadFont8x8);
    if (activeScreen.startupFontHeight == 14) biosLoadTextFont(VideoBios::loadFont8x14);
}
