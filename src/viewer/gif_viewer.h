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

    // What the Graphic Control Extension read since the last image says of the next one:
    // its transparent index (-1: none) and its disposal method.
    int16_t nextTransparent;
    uint8_t nextDisposal;
    // The image being drawn: its transparent index, and whether it reaches the screen now.
    int16_t imageTransparent;
    bool imageDrawn;
    // The last image's disposal, carried out when the next image's descriptor has been read.
    uint8_t pendingDisposal;
    // A restore-to-previous image is decoded without being drawn, as the next image would
    // undo it. When no image follows it, it is read again from its descriptor (the byte after
    // its ',') and drawn; 0: none is waiting.
    uint32_t undrawnImageAt;
    int16_t undrawnTransparent;

    int16_t readRecords(struct ByteSource& source, const char* name);
    int16_t showImage(struct ByteSource& source);
    int16_t drawUndrawnImage(struct ByteSource& source, const char* name);
    int16_t readExtension();
    int16_t skipImageData();
    void setUpPicture(int16_t screenBits, int16_t imageBits);
    void keepPaletteColours(int16_t screenBits);
    bool makeMapForImage(uint8_t* map);
    void disposeLastImage();
    void fillImageRectangle(uint8_t colour);
    int16_t drawRows();
};
