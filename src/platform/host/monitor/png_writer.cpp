// PNG output through libpng, with our own write and error functions: a failure gives the
// system's reason (a full disk, say) rather than a line libpng prints itself.
#include "png_writer.h"

#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Output {
    FILE* file = nullptr;
    std::string why;
};

void writeBytes(png_structp png, png_bytep bytes, size_t count) {
    Output* out = static_cast<Output*>(png_get_io_ptr(png));
    if (fwrite(bytes, 1, count, out->file) != count) {
        out->why = strerror(errno);
        png_error(png, "write failed");
    }
}

void flushBytes(png_structp png) {
    Output* out = static_cast<Output*>(png_get_io_ptr(png));
    if (fflush(out->file) != 0) {
        out->why = strerror(errno);
        png_error(png, "write failed");
    }
}

void failed(png_structp png, png_const_charp message) {
    Output* out = static_cast<Output*>(png_get_error_ptr(png));
    if (out->why.empty()) out->why = message;
    png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp) {}

bool encode(Output& out, const RgbImage& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, failed, warned);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, writeBytes, flushBytes);
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y) {
            png_write_row(png, &image.pixels[static_cast<size_t>(y) * image.width * 3]);
        }
        png_write_end(png, nullptr);
        written = true;
    }
    if (png == nullptr || info == nullptr) out.why = "out of memory";
    png_destroy_write_struct(&png, &info);
    return written;
}

}  // namespace

bool writePng(const std::string& path, const RgbImage& image, std::string& why) {
    std::string temporary = path + ".XXXXXX";
    int handle = mkstemp(&temporary[0]);
    if (handle < 0) {
        why = strerror(errno);
        return false;
    }
    // mkstemp makes the file readable by its owner only; a snapshot is an ordinary file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(handle, 0666 & ~mask);
    Output out;
    out.file = fdopen(handle, "wb");
    if (out.file == nullptr) {
        why = strerror(errno);
        close(handle);
        unlink(temporary.c_str());
        return false;
    }
    bool written = encode(out, image);
    if (fclose(out.file) != 0 && written) {
        written = false;
        out.why = strerror(errno);
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        out.why = strerror(errno);
    }
    if (!written) {
        unlink(temporary.c_str());
        why = out.why;
    }
    return written;
}
