// The file as giflib reads it. giflib keeps no size field for a colour table that is absent,
// so the flags bytes of the screen and image descriptors are caught here as they go past.
// giflib asks for a few bytes at a time; the file is read in blocks, one system call each.
#pragma once

#include <gif_lib.h>
#include <stdint.h>

struct ByteSource {
    int16_t handle;
    uint32_t position;  // of the next byte giflib takes
    uint32_t imageFlagsPosition;
    uint8_t screenFlags;
    uint8_t imageFlags;
    uint16_t buffered;
    uint16_t next;
    uint8_t buffer[512];
};

// Opens the file with nothing read yet; false when it cannot be opened.
bool openByteSource(ByteSource& source, const char* name);
// Opens the file again and reads on to `position`, the next byte giflib takes; false when it
// cannot be opened or ends before that byte.
bool reopenByteSource(ByteSource& source, const char* name, uint32_t position);
// giflib has just taken an image descriptor's ',': its flags byte is caught as it passes.
void expectImageFlags(ByteSource& source);
// giflib's input function, for DGifOpen with the source as its user data.
int readBytes(GifFileType* gif, GifByteType* bytes, int count);
