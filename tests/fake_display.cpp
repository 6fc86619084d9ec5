// Stands in for the display: every call is written down, pixels land on a sparse canvas.
#include "fake_display.h"

#include "display/flags.h"
#include "display/palette.h"
#include "display/planar.h"
#include "display/screen.h"
#include "display/video_memory.h"

ActiveScreen activeScreen;

namespace fakedisplay {

namespace {

Record current;
int cursorRow = 0;
int cursorColumn = 0;

void start(int16_t row, int16_t column) {
    cursorRow = row;
    cursorColumn = column;
    current.events.push_back("start " + std::to_string(row) + " " + std::to_string(column));
}

void put(const uint8_t* pixels, int16_t count) {
    for (int i = 0; i < count; ++i) current.canvas[{cursorRow, cursorColumn++}] = pixels[i];
    current.events.push_back("put " + std::to_string(count));
}

void putOpaque(const uint8_t* pixels, int16_t count, uint8_t transparent) {
    for (int i = 0; i < count; ++i, ++cursorColumn)
        if (pixels[i] != transparent) current.canvas[{cursorRow, cursorColumn}] = pixels[i];
    current.events.push_back("opaque " + std::to_string(count) + " " + std::to_string(transparent));
}

}  // namespace

Record& record() { return current; }

void reset(int planar) {
    current = Record{};
    current.planar = planar;
    activeScreen = ActiveScreen{};
}

std::vector<std::string> eventsStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : current.events)
        if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
}

}  // namespace fakedisplay

using fakedisplay::current;

void setUpScreen(int16_t pictureHeight, int16_t pictureWidth, int16_t colourCount) {
    activeScreen.planar = static_cast<uint16_t>(current.planar);
    activeScreen.pictureHeight = activeScreen.screenHeight = pictureHeight;
    activeScreen.pictureWidth = pictureWidth;
    activeScreen.screenWidth = static_cast<int16_t>(current.screenWidth != 0 ? current.screenWidth : pictureWidth);
    current.events.push_back("setup " + std::to_string(pictureHeight) + " " +
                             std::to_string(pictureWidth) + " " + std::to_string(colourCount));
}

void loadPalette(int16_t colourCount, const uint8_t* colours) {
    current.palettes.emplace_back(colours, colours + colourCount * 3);
    for (int i = 0; i < colourCount * 3 && i < 256 * 3; ++i) current.dac[i] = colours[i] >> 2;
    current.events.push_back("palette " + std::to_string(colourCount));
}

void storePaletteEntry(int16_t index, const uint8_t* colour) {
    for (int k = 0; k < 3; ++k) current.dac[index * 3 + k] = colour[k] >> 2;
    current.events.push_back("entry " + std::to_string(index) + " " + std::to_string(colour[0]) + " " +
                             std::to_string(colour[1]) + " " + std::to_string(colour[2]));
}

void paletteEntryColour(int16_t index, uint8_t* colour) {
    for (int k = 0; k < 3; ++k) {
        uint8_t v = current.dac[index * 3 + k];
        colour[k] = static_cast<uint8_t>((v << 2) | (v >> 4));
    }
}

bool shownAlike(const uint8_t* a, const uint8_t* b) {
    int shift = egaFlag ? 6 : 2;  // the EGA keeps two bits of each component, the DAC six
    for (int k = 0; k < 3; ++k)
        if ((a[k] >> shift) != (b[k] >> shift)) return false;
    return true;
}

void applyPalette() { current.events.push_back("apply"); }

bool entryZeroShownBlack() { return current.zeroBlack; }

void clearScreen(int16_t colour) { current.events.push_back("clear " + std::to_string(colour)); }

void startRow256(int16_t row, int16_t column) { fakedisplay::start(row, column); }
void putPixels256(const uint8_t* pixels, int16_t count) { fakedisplay::put(pixels, count); }
void startRowPlanar(int16_t row, int16_t column) {
    current.events.push_back("planar");
    fakedisplay::start(row, column);
}
void putPixelsPlanar(const uint8_t* pixels, int16_t count) { fakedisplay::put(pixels, count); }
void putOpaquePixels256(const uint8_t* pixels, int16_t count, uint8_t transparent) {
    fakedisplay::putOpaque(pixels, count, transparent);
}
