// giflib decoding files alone, the yardstick the viewer is measured against: DECODE.COM on
// DOS, bench_decode_only on Linux. The file is read through the viewer's own callback and the
// platform's file reading under it, every image is decoded in runs of at most 1,024 pixels
// into one buffer, the pixels are thrown away and extensions are skipped. What is left is the
// decoder's own work.
//
//   DECODE FILE...    exit status 0 when every file decoded to its end record, else 1
#include <gif_lib.h>
#include <stddef.h>
#include <stdint.h>

#include "../src/platform/platform.h"
#include "../src/viewer/byte_source.h"

namespace {

constexpr int chunkPixels = 1024;

GifPixelType pixels[chunkPixels];

bool decodeImages(GifFileType* gif, ByteSource& source) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE: {
                expectImageFlags(source);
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
    if (!openByteSource(source, name)) return false;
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
            platformWriteError("decode: failed: ", 16);
            platformWriteError(argv[i], strlen(argv[i]));
            platformWriteError("\n", 1);
            status = 1;
        }
    }
    return status;
}
