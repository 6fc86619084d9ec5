// The text screen drawn as a VGA or an EGA shows it.
#pragma once

#include "pc_font.h"
#include "platform/host/model/model_view.h"
#include "screen_render.h"

// The text screen in pixels: nine-dot character cells on a VGA (the box-drawing characters
// C0h-DFh repeat their eighth column in the ninth), the font's width on an EGA, an underline
// cursor.
void renderTextScreen(const Machine& m, const PcFont& font, RgbImage& image);
// The size of that picture, without drawing it.
void textScreenPixels(const Machine& m, const PcFont& font, int& width, int& height);
