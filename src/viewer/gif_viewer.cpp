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

// The Graphic Control Extension's block: its length (4), the packed fields (disposal method
// in bits 2-4, the transparent-colour flag in bit 0), the delay, the transparent index.
constexpr int16_t graphicControlLength = 4;
constexpr int16_t graphicControlFlags = 1;
constexpr int16_t graphicControlTransparent = 4;
constexpr uint8_t transparentColourFlag = 0x01;
constexpr uint8_t disposalShift = 2;
constexpr uint8_t disposalMask = 0x07;
constexpr int16_t fillPixels = 256;

typedef void (*RowStarter)(int16_t row, int16_t column);
typedef void (*PixelWriter)(const uint8_t* pixels, int16_t count);
typedef void (*OpaquePixelWriter)(const uint8_t* pixels, int16_t count, uint8_t transparent);

// The planar modes have no writer of their own for runs with transparent pixels: a pixel there
// costs far more than a new start of row, so the stretches start their rows one by one.
struct RowWriters {
    RowStarter startRow;
    PixelWriter putPixels;
    OpaquePixelWriter putOpaquePixels;  // null: the stretches are written one by one
};

RowWriters writersOfScreen() {
    if (activeScreen.planar != 0) return {startRowPlanar, putPixelsPlanar, nullptr};
    return {startRow256, putPixels256, putOpaquePixels256};
}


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

// A run of an image with a transparent index, stretch by stretch, each written from its own
// start of row. With a map, which may give another pixel the transparent index's value, each
// stretch is mapped just before it is written.
void putStretches(const RowWriters& writers, int16_t row, int32_t column, uint8_t* pixels,
                  uint16_t count, uint8_t transparent, const uint8_t* map) {
    for (uint16_t i = 0; i < count;) {
        i = static_cast<uint16_t>(i + bytesOfValue(pixels + i, count - i, transparent));
        uint16_t length = bytesBeforeValue(pixels + i, count - i, transparent);
        if (length == 0 || column + i > farthestCoordinate) return;
        if (map != nullptr) mapPixels(map, pixels + i, static_cast<int16_t>(length));
        writers.startRow(row, static_cast<int16_t>(column + i));
        writers.putPixels(pixels + i, static_cast<int16_t>(length));
        i = static_cast<uint16_t>(i + length);
    }
}

}  // namespace

GifViewer::GifViewer(const char* name)
    : completed(0), pictureHeight(0), pictureWidth(0), imageLeft(0), imageTop(0),
      imageRight(0), imageBottom(0), interlaced(0), colourCount(0), opened(0), gif(nullptr),
      fileName(copyName(name)), paletteColours(nullptr), paletteCount(0), setUpTable(nullptr),
      nextTransparent(noTransparentIndex), nextDisposal(DISPOSAL_UNSPECIFIED),
      imageTransparent(noTransparentIndex), imageDrawn(true), pendingDisposal(DISPOSAL_UNSPECIFIED),
      undrawnImageAt(0), undrawnTransparent(noTransparentIndex) {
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
    completed = readRecords(source, name);
    releaseScreenPalette();
    GifFreeMapObject(setUpTable);
    DGifCloseFile(gif, &error);
    gif = nullptr;
    platformCloseFile(source.handle);
}

GifViewer::~GifViewer() { free(fileName); }

// 1 when the end record was reached, 0 when a record failed. However the file ends, the image
// it ends with is on the screen.
int16_t GifViewer::readRecords(ByteSource& source, const char* name) {
    for (;;) {
        GifRecordType type;
        int16_t ok = DGifGetRecordType(gif, &type) != GIF_ERROR;
        if (ok) {
            switch (type) {
                case IMAGE_DESC_RECORD_TYPE:
                    expectImageFlags(source);
                    ok = showImage(source);
                    break;
                case EXTENSION_RECORD_TYPE:
                    ok = readExtension();
                    break;
                case TERMINATE_RECORD_TYPE:
                    return drawUndrawnImage(source, name);
                default:
                    ok = 0;
                    break;
            }
        }
        if (!ok) {
            drawUndrawnImage(source, name);
            return 0;
        }
    }
}

int16_t GifViewer::showImage(ByteSource& source) {
    uint32_t descriptorAt = source.position;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return 0;
    // giflib keeps a record of every image it reads; only the current one is ever needed.
    GifFreeSavedImages(gif);
    gif->ImageCount = 0;
    undrawnImageAt = 0;
    disposeLastImage();
    imageTransparent = nextTransparent;
    pendingDisposal = nextDisposal;
    nextTransparent = noTransparentIndex;
    nextDisposal = DISPOSAL_UNSPECIFIED;
    imageDrawn = pendingDisposal != DISPOSE_PREVIOUS;
    if (!imageDrawn) {
        undrawnImageAt = descriptorAt;
        undrawnTransparent = imageTransparent;
        pendingDisposal = DISPOSAL_UNSPECIFIED;
    }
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

// The restore-to-previous image that ended the file, decoded but not drawn, is read again and
// drawn: nothing follows it that would have put back what it covers. 1 when that worked or
// none was waiting.
int16_t GifViewer::drawUndrawnImage(ByteSource& source, const char* name) {
    uint32_t descriptorAt = undrawnImageAt;
    if (descriptorAt == 0) return 1;
    undrawnImageAt = 0;
    if (!reopenByteSource(source, name, descriptorAt)) return 0;
    expectImageFlags(source);
    if (DGifGetImageDesc(gif) == GIF_ERROR) return 0;
    GifFreeSavedImages(gif);
    gif->ImageCount = 0;
    imageTransparent = undrawnTransparent;
    imageDrawn = true;
    return drawRows();
}

// Disposal 2 gives the last image's rectangle back to the background colour, as the screen
// was cleared; disposal 3 has nothing to put back, as its image was never drawn; the others
// leave the image where it is.
void GifViewer::disposeLastImage() {
    if (pendingDisposal == DISPOSE_BACKGROUND)
        fillImageRectangle(backgroundEntry());
    pendingDisposal = DISPOSAL_UNSPECIFIED;
}

// The current image's rectangle, cut to the picture's rows and to the columns the screen
// shows, through the row writers.
void GifViewer::fillImageRectangle(uint8_t colour) {
    const ActiveScreen& s = activeScreen;
    int16_t bottom = imageBottom < pictureHeight ? imageBottom : pictureHeight;
    int16_t shownColumns = static_cast<int16_t>(s.screenWidth - s.offsetX);
    int16_t right = imageRight < shownColumns ? imageRight : shownColumns;
    RowWriters writers = writersOfScreen();
    uint8_t run[fillPixels];
    memset(run, colour, sizeof run);
    for (int16_t y = imageTop; y < bottom && imageLeft < right; ++y) {
        writers.startRow(y, imageLeft);
        for (int16_t left = static_cast<int16_t>(right - imageLeft); left > 0; left = static_cast<int16_t>(left - fillPixels))
            writers.putPixels(run, left < fillPixels ? left : fillPixels);
    }
}

// An image is drawn through a map onto the palette in force when it has a table of its own,
// or when the palette stands for the first table with fewer colours. False when its pixels go
// to the screen as they are.
bool GifViewer::makeMapForImage(uint8_t* map) {
    const ColorMapObject* local = gif->Image.ColorMap;
    if (local == nullptr) return mapImageColours(map, nullptr, 0, imageTransparent);
    return mapImageColours(map, coloursOf(local), static_cast<int16_t>(local->ColorCount), imageTransparent);
}

// Rows and columns are followed in 32 bits; only those the display's 16-bit coordinates can
// hold reach the row writers, so a row or run past 32767 is decoded and dropped rather than
// wrapped round onto the screen.
// An image with a transparent index goes to the writers that pass its pixels over, the others
// run by run; an image that is not drawn now is decoded all the same, to read on past it.
int16_t GifViewer::drawRows() {
    RowWriters writers = writersOfScreen();
    uint8_t rowBuffer[chunkPixels];
    uint8_t map[colourMapEntries];
    // An image decoded without being drawn takes no palette entries.
    bool mapped = imageDrawn && makeMapForImage(map);
    bool transparent = imageTransparent != noTransparentIndex;
    uint8_t transparentIndex = static_cast<uint8_t>(imageTransparent);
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
        if (reachable && imageDrawn) writers.startRow(static_cast<int16_t>(y), static_cast<int16_t>(left));
        for (int32_t x = left; x < right;) {
            int16_t n = right - x < chunkPixels ? static_cast<int16_t>(right - x) : chunkPixels;
            if (DGifGetLine(gif, rowBuffer, n) == GIF_ERROR) return 0;
            if (imageDrawn && y < pictureHeight && x <= farthestCoordinate) {
                if (transparent && (mapped || writers.putOpaquePixels == nullptr)) {
                    putStretches(writers, static_cast<int16_t>(y), x, rowBuffer, static_cast<uint16_t>(n),
                                 transparentIndex, mapped ? map : nullptr);
                } else if (transparent) {
                    writers.putOpaquePixels(rowBuffer, n, transparentIndex);
                } else {
                    if (mapped) mapPixels(map, rowBuffer, n);
                    writers.putPixels(rowBuffer, n);
                }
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

// A Graphic Control Extension says how the next image is drawn: its transparent index and its
// disposal method. Other extensions, and one of an odd length, change nothing.
int16_t GifViewer::readExtension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return 0;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == graphicControlLength) {
        uint8_t flags = block[graphicControlFlags];
        nextTransparent = (flags & transparentColourFlag) != 0 ? block[graphicControlTransparent]
                                                               : noTransparentIndex;
        nextDisposal = static_cast<uint8_t>((flags >> disposalShift) & disposalMask);
    }
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return 0;
    }
    return 1;
}
