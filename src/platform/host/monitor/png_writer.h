// Writes an RGB image as an 8-bit PNG file.
#pragma once

#include <string>

#include "screen_render.h"

// False, with the reason in `why`, when it could not be written.
bool writePng(const std::string& path, const RgbImage& image, std::string& why);
