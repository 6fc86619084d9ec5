// Writes an RGB image as an 8-bit PNG file.
#pragma once

#include <string>

#include "screen_render.h"

// The file appears whole or not at all: it is written under a temporary name in the same
// folder and renamed when complete. On failure gives false, the reason in `why`, and leaves
// no file behind. A signal that ends the run waits until the file is complete or removed,
// and a file-size limit is a failure like a full disk.
bool writePng(const std::string& path, const RgbImage& image, std::string& why);
