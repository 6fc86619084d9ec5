// giflib decoding a file alone: the yardstick the viewer is measured against. Every image
// is decoded in runs of at most 1,024 pixels into one buffer, the pixels are thrown away and
// extensions are skipped, so what is left is the decoder's own work.
//
//   decode_only FILE
#include <gif_lib.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: decode_only FILE\n");
        return 2;
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(argv[1], &error);
    if (gif == nullptr) {
        fprintf(stderr, "decode_only: %s: %s\n", argv[1], GifErrorString(error));
        return 1;
    }
    static GifPixelType buffer[1024];
    bool ok = true;
    for (bool more = true; ok && more;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            ok = false;
            break;
        }
        switch (type) {
            case IMAGE_DESC_RECORD_TYPE: {
                if (DGifGetImageDesc(gif) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                long rows = gif->Image.Height;
                for (long y = 0; ok && y < rows; ++y) {
                    for (int left = gif->Image.Width; ok && left > 0;) {
                        int n = left < 1024 ? left : 1024;
                        ok = DGifGetLine(gif, buffer, n) != GIF_ERROR;
                        left -= n;
                    }
                }
                break;
            }
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* block = nullptr;
                ok = DGifGetExtension(gif, &code, &block) != GIF_ERROR;
                while (ok && block != nullptr) ok = DGifGetExtensionNext(gif, &block) != GIF_ERROR;
                break;
            }
            case TERMINATE_RECORD_TYPE:
                more = false;
                break;
            default:
                ok = false;
                break;
        }
    }
    int reason = gif->Error;
    DGifCloseFile(gif, &error);
    if (!ok) {
        fprintf(stderr, "decode_only: %s: %s\n", argv[1], GifErrorString(reason));
        return 1;
    }
    return 0;
}
