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

void setUpScreen(int16_t pictureHeight, int16_t pictureWidth, int16_t colourCount);
void chooseMode(int16_t pictureHeight, int16_t pictureWidth, int16_t colourCount,
                uint16_t* modeNumber, uint16_t* planar, int16_t* screenHeight,
                int16_t* screenWidth);
void setVideoMode(uint16_t modeNumber);
void saveVideoMode();
void restoreVideoMode();
