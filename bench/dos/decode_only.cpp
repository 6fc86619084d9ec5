// DECODE.COM: giflib decoding files alone on DOS, the yardstick for GIFVIEW.COM. The file is
// read through the same callback as the viewer's (DOS reads, each byte looked at as it goes
// past), every image is decoded in runs of at most 1,024 pixels into one buffer, the pixels
// are thrown away and extensions are skipped. What is left is the decoder's own work.
//
//   DECODE FILE...    exit status 0 when every file decoded to its end record, else 1
#include <gif_lib.h>
#include <stddef.h>
#include <stdint.h>

#include "../../src/platform/platform.h"

namespace {

constexpr int chunkPixels = 1024;
constexpr uint32_t screenFlagsPosition = 10;

// A copy of the viewer's ByteSource, catchByte and readBytes, kept word for word (bench.py
// compares them with the viewer's before it runs).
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

// Takes the byte at `wanted` if it lies among the n bytes from the source's position.
void catchByte(const ByteSource& source, const uint8_t* bytes, uint16_t n, uint32_t wanted,
               uint8_t& flags) {
    uint32_t at = wanted - source.position;
    if (at < n) flags = bytes[at];
}

int readBytes(GifFileType* gif, GifByteType* bytes, int count) {
    ByteSource& source = *static_cast<ByteSource*>(gif->UserData);
    int done = 0;
    while (done < count) {
        if (source.next == source.buffered) {
            int32_t got = platformReadFile(source.handle, source.buffer, sizeof source.buffer);
            if (got <= 0) break;
            source.buffered = static_cast<uint16_t>(got);
            source.next = 0;
        }
        uint16_t n = static_cast<uint16_t>(source.buffered - source.next);
        if (n > count - done) n = static_cast<uint16_t>(count - done);
        memcpy(bytes + done, source.buffer + source.next, n);
        catchByte(source, bytes + done, n, screenFlagsPosition, source.screenFlags);
        catchByte(source, bytes + done, n, source.imageFlagsPosition, source.imageFlags);
        source.position += n;
        source.next = static_cast<uint16_t>(source.next + n);
        done += n;
    }
    return done;
}

GifPixelType pixels[chunkPixels];

bool decodeImages(GifFileType* gif, ByteSource& source) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE: {
                source.imageFlagsPosition = source.position + 8;
                if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
                GifFreeSavedImages(gif);
                gif->ImageCount = 0;
                uint16_t rows = static_cast<uint16_t>(gif->Image.Height);
                uint16_t width = static_cast<uint16_t>(gif->Image.Width);
                for (uint16_t row = 0; row < rows; ++row) {
                    for (uint16_t left = width; left > 0;) {
                        int n = left < chunkPixels ? left : chunkPixels;
                        if (DGifGetLine(gif, pixels, n) == GIF_ERROR) return false;
                        left = static_cast<uint16_t>(left - n);
                    }
                }
                break;
            }
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
                while (block != nullptr)
                    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
                break;
            }
            case TERMINATE_RECORD_TYPE:
                return true;
            default:
                return false;
        }
    }
}

bool decodeFile(const char* name) {
    ByteSource source;
    source.handle = platformOpenFile(name);
    source.position = 0;
    source.imageFlagsPosition = 0xFFFFFFFFu;
    source.screenFlags = source.imageFlags = 0;
    source.buffered = source.next = 0;
    if (source.handle < 0) return false;
    int error = 0;
    GifFileType* gif = DGifOpen(&source, readBytes, &error);
    bool ok = gif != nullptr && decodeImages(gif, source);
    if (gif != nullptr) DGifCloseFile(gif, &error);
    platformCloseFile(source.handle);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (!decodeFile(argv[i])) {
            platformWriteError("DECODE: failed: ", 16);
            platformWriteError(argv[i], strlen(argv[i]));
            platformWriteError("\r\n", 2);
            status = 1;
        }
    }
    return status;
}
