// The record loop over one GIF file, decoding each image row by row straight to the screen.
#include "gif_viewer.h"

#include <gif_lib.h>

#include "../display/planar.h"
#include "../display/screen.h"
#include "../display/video_memory.h"
#include "byte_source.h"
#include "colour_map.h"
#include "screen_palette.h"

namespace {

constexpr int16_t chunkPixels = 1024;
constexpr uint8_t sizeFieldMask = 0x07;
// GIF positions and sizes run to 65535, their sums to 131070; the screen coordinates of the
// display are 16-bit signed. Edges past the largest of them are kept at it: such a picture is
// larger than every mode, and no pixel beyond it can reach a screen.
constexpr int32_t farthestCoordinate = 32767;

const int16_t interlaceStart[4] = {0, 4, 2, 1};
const int16_t interlaceStep[4] = {8, 8, 4, 2};

typedef void (*RowStarter)(int16_t row, int16_t column);
typedef void (*PixelWriter)(const uint8_t* pixels, int16_t count);


int16_t bitsOf(uint8_t flags) { return static_cast<int16_t>((flags & sizeFieldMask) + 1); }

int16_t larger(int16_t a, int16_t b) { return a > b ? a : b; }

int16_t coordinate(int32_t value) {
    return static_cast<int16_t>(value < farthestCoordinate ? value : farthestCoordinate);
}

char* copyName(const char* name) {
    size_t length = strlen(name) + 1;
    char* copy = static_cast<char*>(malloc(length));
    if (copy != nullptr) memcpy(copy, name, length);
    return copy;
}

const uint8_t* coloursOf(const ColorMapObject* table) {
    return reinterpret_cast<const uint8_t*>(table->Colors);
}

}  // namespace

GifViewer::GifViewer(const char* name)
    : completed(0), pictureHeight(0), pictureWidth(0), imageLeft(0), imageTop(0),
      imageRight(0), imageBottom(0), interlaced(0), colourCount(0), opened(0), gif(nullptr),
      fileName(copyName(name)), paletteColours(nullptr), paletteCount(0), setUpTable(nullptr) {
    ByteSource source;
    if (!openByteSource(source, name)) return;
    int error = 0;
    gif = DGifOpen(&source, readBytes, &error);
    if (gif == nullptr) {
        platformCloseFile(source.handle);
        return;
    }
    opened = 1;
    pictureHeight = pictureWidth = 0;
    completed = readRecords(source);
    GifFreeMapObject(setUpTable);
    DGifCloseFile(gif, &error);
    gif = nullptr;
    platformCloseFile(source.handle);
}

GifViewer::~GifViewer() { free(fileName); }

// 1 when the end record was reached, 0 when a record failed.
int16_t GifViewer::readRecords(ByteSource& source) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return 0;
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE:
                expectImageFlags(source);
                if (!showImage(source)) return 0;
                break;
            case EXTENSION_RECORD_TYPE:
                if (!skipExtension()) return 0;
                break;
            case TERMINATE_RECORD_TYPE:
                return 1;
            default:
                return 0;
        }
    }
}

int16_t GifViewer::showImage(ByteSource& source) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return 0;
    // giflib keeps a record of every image it reads; only the current one is ever needed.
    GifFreeSavedImages(gif);
    gif->ImageCount = 0;
    const GifImageDesc& image = gif->Image;
    imageTop = coordinate(image.Top);
    imageLeft = coordinate(image.Left);
    if (pictureHeight == 0) setUpPicture(bitsOf(source.screenFlags), bitsOf(source.imageFlags));
    imageRight = coordinate(static_cast<int32_t>(image.Left) + image.Width);
    imageBottom = coordinate(static_cast<int32_t>(image.Top) + image.Height);
    interlaced = image.Interlace ? 1 : 0;
    if (!drawRows()) return 0;
    // giflib steps over the rest of an image's data when its last pixel is decoded; an image
    // of width or height 0 has no pixel to decode, so its data is stepped over here.
    if (image.Width == 0 || image.Height == 0) return skipImageData();
    return 1;
}

void GifViewer::setUpPicture(int16_t screenBits, int16_t imageBits) {
    const GifImageDesc& image = gif->Image;
    int16_t bits = larger(screenBits, imageBits);
    colourCount = static_cast<int16_t>(1 << bits);
    pictureHeight = larger(coordinate(gif->SHeight),
                           coordinate(static_cast<int32_t>(image.Top) + image.Height));
    pictureWidth = larger(coordinate(gif->SWidth),
                          coordinate(static_cast<int32_t>(image.Left) + image.Width));
    setUpScreen(pictureHeight, pictureWidth, colourCount);
    keepPaletteColours(screenBits);
    loadScreenPalette(paletteCount, paletteColours, static_cast<int16_t>(gif->SBackGroundColor));
    clearScreen(backgroundEntry());
}

// The first image's own colour table when it has one (encoders that give every image its own
// table often write a placeholder global one), else the global table, else none, for which
// the palette shows a grey ramp. The first image's table is taken from giflib, which would
// free it at the next image descriptor.
void GifViewer::keepPaletteColours(int16_t screenBits) {
    GifFreeMapObject(setUpTable);
    setUpTable = gif->Image.ColorMap;
    gif->Image.ColorMap = nullptr;
    if (setUpTable != nullptr) {
        paletteCount = static_cast<int16_t>(setUpTable->ColorCount);
        paletteColours = coloursOf(setUpTable);
    } else if (gif->SColorMap != nullptr) {
        paletteCount = static_cast<int16_t>(1 << screenBits);
        paletteColours = coloursOf(gif->SColorMap);
    } else {
        paletteCount = colourCount;
        paletteColours = nullptr;
    }
}

// An image is drawn through a map onto the palette in force when it has a table of its own,
// or when the palette stands for the first table with fewer colours. False when its pixels go
// to the screen as they are.
bool GifViewer::makeMapForImage(uint8_t* map) {
    const ColorMapObject* local = gif->Image.ColorMap;
    if (local == nullptr) return mapImageColours(map, nullptr, 0, noTransparentIndex);
    return mapImageColours(map, coloursOf(local), static_cast<int16_t>(local->ColorCount), noTransparentIndex);
}

// Rows and columns are followed in 32 bits; only those the display's 16-bit coordinates can
// hold reach the row writers, so a row or run past 32767 is decoded and dropped rather than
// wrapped round onto the screen.
int16_t GifViewer::drawRows() {
    RowStarter startRow = activeScreen.planar != 0 ? startRowPlanar : startRow256;
    PixelWriter putPixels = activeScreen.planar != 0 ? putPixelsPlanar : putPixels256;
    uint8_t rowBuffer[chunkPixels];
    uint8_t map[colourMapEntries];
    bool mapped = makeMapForImage(map);
    const GifImageDesc& image = gif->Image;
    uint16_t rows = static_cast<uint16_t>(image.Height);
    int32_t top = image.Top;
    int32_t bottom = top + image.Height;
    int32_t left = image.Left;
    int32_t right = left + image.Width;
    int16_t pass = 0;
    int32_t y = top;
    for (uint16_t row = 0; row < rows; ++row) {
        bool reachable = y <= farthestCoordinate && left <= farthestCoordinate;
        if (reachable) startRow(static_cast<int16_t>(y), static_cast<int16_t>(left));
        for (int32_t x = left; x < right;) {
            int16_t n = right - x < chunkPixels ? static_cast<int16_t>(right - x) : chunkPixels;
            if (DGifGetLine(gif, rowBuffer, n) == GIF_ERROR) return 0;
            if (y < pictureHeight && x <= farthestCoordinate) {
                if (mapped) mapPixels(map, rowBuffer, n);
                putPixels(rowBuffer, n);
            }
            x += n;
        }
        if (interlaced == 0) {
            ++y;
            continue;
        }
        y += interlaceStep[pass];
        while (y >= bottom && pass < 3) {
            ++pass;
            y = top + interlaceStart[pass];
        }
    }
    return 1;
}

int16_t GifViewer::skipImageData() {
    GifByteType* block = nullptr;
    do {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return 0;
    } while (block != nullptr);
    return 1;
}

int16_t GifViewer::skipExtension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return 0;
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return 0;
    }
    return 1;
}
