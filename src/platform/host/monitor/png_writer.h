// Writes an RGB image as an 8-bit PNG file.
#pragma once

#include <string>

#include "screen_render.h"

bool writePng(const std::string& path, const RgbImage& image);
