// Mode choice and screen set-up: the mode in force and the geometry of the picture on it.
#pragma once

#include <stdint.h>

#include "display_mode.h"

struct ActiveScreen {
    uint16_t planar;
    uint16_t modeNumber;
    int16_t screenHeight;
    int16_t screenWidth;
    int16_t pictureHeight;
    int16_t pictureWidth;
    int16_t offsetY;
    int16_t offsetX;
    int16_t bytesPerPlanarLine;
    uint8_t startupMode;        // without bit 7, so that setting it again clears the screen
    uint8_t startupRows;        // of a text screen: 25, 28, 43, 50, ...
    uint8_t startupFontHeight;  // 8, 14 or 16 scan lines
    int16_t currentBank;  // -1: no bank selected since the last mode set
    uint16_t forceBlack;
    DisplayMode activeMode;
};

extern ActiveScreen activeScreen;

// Chooses the mode for a picture of this size and colour count, sets it, and centres the
// picture on it: activeScreen then describes both.
void setUpScreen(int16_t pictureHeight, int16_t pictureWidth, int16_t colourCount);
// The mode the picture fits best: the smallest available one that holds it (packed before
// planar at equal size), else the largest; no planar mode for more than 16 colours; the EGA
// mode when driven as an EGA. Gives its number, planar flag and size, and sets forceBlack.
void chooseMode(int16_t pictureHeight, int16_t pictureWidth, int16_t colourCount,
                uint16_t* modeNumber, uint16_t* planar, int16_t* screenHeight,
                int16_t* screenWidth);
// Sets a mode through the BIOS (a VESA mode through mode 13h first, as some BIOSes need);
// takes its table row as the active mode and forgets the selected bank.
void setVideoMode(uint16_t modeNumber);
// Notes the start-up screen for restoreVideoMode(): the mode in force (without bit 7), and
// the text screen's rows and character height from the BIOS data area.
void saveVideoMode();
// Sets the start-up screen again: its mode, and a text screen of more rows than the mode
// gives through the scan lines and the ROM font, as DOS's MODE command makes it.
void restoreVideoMode();
