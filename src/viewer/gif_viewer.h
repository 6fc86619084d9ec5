// One GIF file on the screen: the whole file is shown while the viewer is being created.
#pragma once

#include <stdint.h>

#include "../platform/platform.h"

struct ColorMapObject;
struct GifFileType;

class GifViewer {
public:
    explicit GifViewer(const char* name);
    ~GifViewer();
    GifViewer(const GifViewer&) = delete;
    GifViewer& operator=(const GifViewer&) = delete;

    static void* operator new(size_t size, const NoThrow&) noexcept { return malloc(size); }
    static void operator delete(void* block) { free(block); }

    int16_t completed;
    int16_t pictureHeight;
    int16_t pictureWidth;
    int16_t imageLeft;
    int16_t imageTop;
    int16_t imageRight;
    int16_t imageBottom;
    int16_t interlaced;
    int16_t colourCount;
    int16_t opened;  // giflib took the file as a GIF
    GifFileType* gif;  // while the file is read; null once it is closed
    char* fileName;

private:
    // The palette in force: the colours (8 bits a component) loaded at set-up and their count;
    // and the first image's own table, taken over from giflib while the palette comes from it.
    const uint8_t* paletteColours;
    int16_t paletteCount;
    ColorMapObject* setUpTable;

    int16_t readRecords(struct ByteSource& source);
    int16_t showImage(struct ByteSource& source);
    int16_t skipExtension();
    int16_t skipImageData();
    void setUpPicture(int16_t screenBits, int16_t imageBits);
    void keepPaletteColours(int16_t screenBits);
    bool makeMapForImage(uint8_t* map);
    int16_t drawRows();
};
