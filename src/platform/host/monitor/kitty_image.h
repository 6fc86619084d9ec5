// A picture as an image of the kitty graphics protocol: RGB pixels, compressed with zlib
// (o=z) where zlib can be loaded, in base64 chunks, shown over a given number of cells.
#pragma once

#include <string>

#include "screen_render.h"

// The picture reduced to width x height pixels, each the average of the picture's pixels it
// covers (the picture has at least that many either way), then the escape sequences that
// show it at the cursor over columns x rows cells.
void kittyImage(const RgbImage& picture, int width, int height, int columns, int rows, std::string& out);
