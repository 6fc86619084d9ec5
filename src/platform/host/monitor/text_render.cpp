// The text screen in pixels: each cell's character in the font, in the cell's colours.
#include "text_render.h"

namespace {

constexpr uint8_t lineGraphicsFirst = 0xC0;
constexpr uint8_t lineGraphicsLast = 0xDF;
constexpr int nineDotCellWidth = 9;

}  // namespace

void textScreenPixels(const Machine& m, const PcFont& font, int& width, int& height) {
    TextScreenSize size = textScreenSize(m);
    width = size.columns * (nineDotCharacters(m) ? nineDotCellWidth : font.width);
    height = size.rows * font.height;
}

void renderTextScreen(const Machine& m, const PcFont& font, RgbImage& image) {
    TextScreenSize size = textScreenSize(m);
    int cellWidth = nineDotCharacters(m) ? nineDotCellWidth : font.width;
    int cellHeight = font.height;
    textScreenPixels(m, font, image.width, image.height);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    int cursorRow = 0, cursorColumn = 0;
    textCursor(m, cursorRow, cursorColumn);
    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column) {
            TextCell cell = textCellAt(m, row, column);
            bool lineGraphics = cell.character >= lineGraphicsFirst && cell.character <= lineGraphicsLast;
            bool cursorHere = row == cursorRow && column == cursorColumn;
            for (int y = 0; y < cellHeight; ++y) {
                uint8_t* out = &image.pixels[((static_cast<size_t>(row) * cellHeight + y) * image.width +
                                              static_cast<size_t>(column) * cellWidth) * 3];
                bool cursorLine = cursorHere && y >= cellHeight - 3 && y < cellHeight - 1;
                for (int x = 0; x < cellWidth; ++x) {
                    int fontX = x < font.width ? x : (lineGraphics ? font.width - 1 : -1);
                    bool on = cursorLine || (fontX >= 0 && font.lit(cell.character, fontX, y));
                    const uint8_t* colour = on ? cell.foreground : cell.background;
                    *out++ = colour[0];
                    *out++ = colour[1];
                    *out++ = colour[2];
                }
            }
        }
    }
}
