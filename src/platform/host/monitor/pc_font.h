// The PC's character shapes, loaded from a Linux console font (PSF 1 or 2, gzipped or not).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct PcFont {
    int width = 0;
    int height = 0;
    int glyphCount = 0;
    std::vector<uint8_t> bits;  // glyph g, row r: bytesPerRow() bytes at (g * height + r) * bytesPerRow()

    int bytesPerRow() const { return (width + 7) / 8; }
    bool loaded() const { return glyphCount > 0; }
    // Whether pixel x of row y of glyph g is lit.
    bool lit(int glyph, int x, int y) const {
        const uint8_t* row = &bits[(static_cast<size_t>(glyph % glyphCount) * height + y) * bytesPerRow()];
        return (row[x / 8] >> (7 - x % 8)) & 1;
    }
};

// Reads a PSF file; false, and why, when it is not one.
bool loadPcFont(const std::string& path, PcFont& font, std::string& error);
// The 8x16 code page 437 font of the console font packages, from the places where Debian and
// other systems install it; false when none is there.
bool loadInstalledPcFont(PcFont& font, std::string& error);
