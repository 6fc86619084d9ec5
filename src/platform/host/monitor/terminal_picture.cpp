// libchafa's canvases, kept from one picture to the next while their shape stays.
#include "terminal_picture.h"

#include <string.h>

#include <map>

#include "chafa_library.h"
#include "kitty_image.h"

namespace {

constexpr uint32_t upperHalfBlock = 0x2580;
// libchafa matches each cell against its symbols on a grid of this many pixels.
constexpr int symbolPixels = CHAFA_SYMBOL_WIDTH_PIXELS;

struct CanvasShape {
    ChafaPixelMode pixelMode;
    ChafaCanvasMode canvasMode;
    int width, height, cellWidth, cellHeight;
    bool operator==(const CanvasShape& other) const { return memcmp(this, &other, sizeof other) == 0; }
};

struct Canvas {
    CanvasShape shape{};
    ChafaCanvas* canvas = nullptr;
};

ChafaCanvasMode canvasModeOf(TerminalColours colours) {
    switch (colours) {
        case TerminalColours::direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
        // The 16 colours below 16 are the ones terminal themes change: left out of pictures.
        case TerminalColours::palette256: return CHAFA_CANVAS_MODE_INDEXED_240;
        case TerminalColours::sixteen: return CHAFA_CANVAS_MODE_INDEXED_16;
        case TerminalColours::none: return CHAFA_CANVAS_MODE_FGBG;
    }
    return CHAFA_CANVAS_MODE_TRUECOLOR;
}

ChafaSymbolMap* symbolsFor(ChafaCanvasMode mode) {
    ChafaSymbolMap* symbols = chafa().symbol_map_new();
    if (mode == CHAFA_CANVAS_MODE_FGBG) {
        chafa().symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_ASCII);
    } else {
        chafa().symbol_map_add_by_range(symbols, upperHalfBlock, upperHalfBlock);
    }
    return symbols;
}

ChafaCanvas* newCanvas(const CanvasShape& shape) {
    ChafaCanvasConfig* config = chafa().canvas_config_new();
    chafa().canvas_config_set_geometry(config, shape.width, shape.height);
    chafa().canvas_config_set_cell_geometry(config, shape.cellWidth, shape.cellHeight);
    chafa().canvas_config_set_pixel_mode(config, shape.pixelMode);
    chafa().canvas_config_set_canvas_mode(config, shape.canvasMode);
    chafa().canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_AVERAGE);
    ChafaSymbolMap* symbols = symbolsFor(shape.canvasMode);
    chafa().canvas_config_set_symbol_map(config, symbols);
    chafa().symbol_map_unref(symbols);
    // A palette: ordered dithering gives the shades between its colours, in a pattern that
    // stays put from one picture to the next while a picture is drawn, a half block's dot a
    // grain. No colours at all: the same over a cell's characters.
    if (shape.pixelMode == CHAFA_PIXEL_MODE_SYMBOLS && shape.canvasMode != CHAFA_CANVAS_MODE_TRUECOLOR) {
        chafa().canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_ORDERED);
        if (shape.canvasMode != CHAFA_CANVAS_MODE_FGBG) {
            chafa().canvas_config_set_dither_grain_size(config, symbolPixels, symbolPixels / 2);
        }
    }
    ChafaCanvas* canvas = chafa().canvas_new(config);
    chafa().canvas_config_unref(config);
    return canvas;
}

ChafaCanvas* canvasOf(Canvas& kept, const CanvasShape& shape) {
    if (kept.canvas == nullptr || !(kept.shape == shape)) {
        if (kept.canvas != nullptr) chafa().canvas_unref(kept.canvas);
        kept.shape = shape;
        kept.canvas = newCanvas(shape);
    }
    return kept.canvas;
}

// The picture enlarged to `width` x `height` where it has fewer pixels than that, each pixel
// the nearest; where it has more it keeps them all, for libchafa to average.
const RgbImage& enlarged(const RgbImage& picture, int width, int height, RgbImage& out) {
    if (picture.width >= width && picture.height >= height) return picture;
    out.width = picture.width >= width ? picture.width : width;
    out.height = picture.height >= height ? picture.height : height;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
    std::vector<int> sourceX(static_cast<size_t>(out.width));
    for (int x = 0; x < out.width; ++x) sourceX[x] = static_cast<int>((x + 0.5) * picture.width / out.width);
    for (int y = 0; y < out.height; ++y) {
        int sourceY = static_cast<int>((y + 0.5) * picture.height / out.height);
        const uint8_t* from = &picture.pixels[static_cast<size_t>(sourceY) * picture.width * 3];
        uint8_t* to = &out.pixels[static_cast<size_t>(y) * out.width * 3];
        for (int x = 0; x < out.width; ++x) memcpy(to + x * 3, from + sourceX[x] * 3, 3);
    }
    return out;
}

// libchafa reads rows of RGB pixels right only when each row starts at a multiple of four
// bytes: other widths go in through a copy with rows that long.
void draw(ChafaCanvas* canvas, const RgbImage& picture) {
    int rowBytes = picture.width * 3;
    if (rowBytes % 4 == 0) {
        chafa().canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, picture.pixels.data(), picture.width,
                                     picture.height, rowBytes);
        return;
    }
    int paddedBytes = (rowBytes + 3) / 4 * 4;
    static std::vector<uint8_t> padded;
    padded.resize(static_cast<size_t>(paddedBytes) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        memcpy(&padded[static_cast<size_t>(y) * paddedBytes], &picture.pixels[static_cast<size_t>(y) * rowBytes],
               static_cast<size_t>(rowBytes));
    }
    chafa().canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, padded.data(), picture.width, picture.height,
                                 paddedBytes);
}

int32_t packed(const uint8_t rgb[3]) { return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]; }

bool oneColour(const RgbImage& picture) {
    const uint8_t* first = picture.pixels.data();
    for (size_t i = 3; i < picture.pixels.size(); i += 3) {
        if (memcmp(first, first + i, 3) != 0) return false;
    }
    return true;
}

Canvas cellCanvas;
Canvas imageCanvas;
RgbImage enlargedPicture;

}  // namespace

bool pictureOfOneColour(const RgbImage& picture) { return picture.width > 0 && oneColour(picture); }

int32_t terminalColour(TerminalColours colours, const uint8_t rgb[3]) {
    if (colours == TerminalColours::none) return terminalOwnColour;
    if (colours == TerminalColours::direct) return packed(rgb);
    // libchafa's own choice, from a one-cell canvas of the depth; the text screen's few
    // colours are looked up once.
    static std::map<std::pair<TerminalColours, int32_t>, int32_t> known;
    auto key = std::make_pair(colours, packed(rgb));
    auto found = known.find(key);
    if (found != known.end()) return found->second;
    static Canvas lookup;
    ChafaCanvas* canvas = canvasOf(lookup, {CHAFA_PIXEL_MODE_SYMBOLS, canvasModeOf(colours), 1, 1, 8, 8});
    chafa().canvas_set_colors_at(canvas, 0, 0, packed(rgb), packed(rgb));
    int foreground = 0, background = 0;
    chafa().canvas_get_raw_colors_at(canvas, 0, 0, &foreground, &background);
    known[key] = foreground;
    return foreground;
}

void pictureCells(const RgbImage& picture, TerminalColours colours, int columns, int rows, double cellAspect,
                  std::vector<TerminalCell>& cells) {
    const uint8_t black[3] = {0, 0, 0};
    int32_t blank = terminalColour(colours, black);
    cells.assign(static_cast<size_t>(columns) * rows, TerminalCell{' ', blank, blank});
    ScreenRect place = fitFourByThree(columns, rows, cellAspect);
    if (picture.width <= 0 || picture.height <= 0 || place.width <= 0 || place.height <= 0) return;
    ChafaCanvasMode mode = canvasModeOf(colours);
    if (mode != CHAFA_CANVAS_MODE_FGBG && oneColour(picture)) {
        int32_t colour = terminalColour(colours, picture.pixels.data());
        for (int row = 0; row < place.height; ++row) {
            TerminalCell* line = &cells[static_cast<size_t>(place.y + row) * columns + place.x];
            for (int column = 0; column < place.width; ++column) line[column] = {upperHalfBlock, colour, colour};
        }
        return;
    }
    ChafaCanvas* canvas =
        canvasOf(cellCanvas, {CHAFA_PIXEL_MODE_SYMBOLS, mode, place.width, place.height, symbolPixels, symbolPixels});
    // Half blocks: two dots to a cell. Fewer pixels than dots: each dot made the nearest
    // pixel, on libchafa's own grid, so that nothing blends.
    int dotsWide = place.width, dotsHigh = mode == CHAFA_CANVAS_MODE_FGBG ? place.height : place.height * 2;
    int gridWide = place.width * symbolPixels, gridHigh = place.height * symbolPixels;
    const RgbImage& source = enlarged(picture, picture.width < dotsWide ? gridWide : 0,
                                      picture.height < dotsHigh ? gridHigh : 0, enlargedPicture);
    draw(canvas, source);
    for (int row = 0; row < place.height; ++row) {
        for (int column = 0; column < place.width; ++column) {
            TerminalCell& cell = cells[static_cast<size_t>(place.y + row) * columns + place.x + column];
            cell.unicode = chafa().canvas_get_char_at(canvas, column, row);
            if (mode == CHAFA_CANVAS_MODE_FGBG) continue;
            int foreground = 0, background = 0;
            chafa().canvas_get_raw_colors_at(canvas, column, row, &foreground, &background);
            cell.foreground = foreground;
            cell.background = background;
        }
    }
}

void pictureImage(const RgbImage& picture, TerminalPixels pixels, ChafaTermInfo* sequences, int columns, int rows,
                  int cellWidth, int cellHeight, TerminalImage& image) {
    image.bytes.clear();
    image.place = {0, 0, 0, 0};
    // The last row stays free: an image reaching it would scroll the screen.
    int usableRows = rows - 1;
    if (picture.width <= 0 || picture.height <= 0 || columns <= 0 || usableRows <= 0) return;
    if (pixels == TerminalPixels::kitty) {
        // A kitty image is shown over whole cells, which the terminal scales it to.
        image.place = fitFourByThree(columns, usableRows, static_cast<double>(cellHeight) / cellWidth);
        int widthPixels = image.place.width * cellWidth;
        int heightPixels = image.place.height * cellHeight;
        if (widthPixels <= 0 || heightPixels <= 0) return;
        kittyImage(enlarged(picture, widthPixels, heightPixels, enlargedPicture), widthPixels, heightPixels,
                   image.place.width, image.place.height, image.bytes);
        return;
    }
    // A sixel image may have any size in pixels: the 4:3 area exactly, from a cell's corner.
    ScreenRect area = fitFourByThree(columns * cellWidth, usableRows * cellHeight);
    int widthPixels = area.width;
    int heightPixels = area.height;
    image.place = {(area.x + cellWidth / 2) / cellWidth, (area.y + cellHeight / 2) / cellHeight,
                   (area.width + cellWidth - 1) / cellWidth, (area.height + cellHeight - 1) / cellHeight};
    if (widthPixels <= 0 || heightPixels <= 0) return;
    CanvasShape shape{CHAFA_PIXEL_MODE_SIXELS, CHAFA_CANVAS_MODE_TRUECOLOR, 1, 1, widthPixels, heightPixels};
    ChafaCanvas* canvas = canvasOf(imageCanvas, shape);
    draw(canvas, enlarged(picture, widthPixels, heightPixels, enlargedPicture));
    GString* printed = chafa().canvas_print(canvas, sequences);
    image.bytes.assign(printed->str, printed->len);
    chafa().string_free(printed, TRUE);
}
