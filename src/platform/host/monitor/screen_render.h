// The screen as the monitor shows it, in 8-bit RGB.
#pragma once

#include <stdint.h>

#include <vector>

#include "platform/host/model/model_view.h"

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // red, green, blue per pixel, rows top to bottom
};

// False in text modes. A graphics mode whose memory model the model cannot show is black.
bool renderScreen(const Machine& m, RgbImage& image);
