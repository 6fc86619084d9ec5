// PNG output through libpng, loaded when the first snapshot is written.
#include "png_writer.h"

#include <setjmp.h>
#include <stdio.h>

#include "png_library.h"

bool writePng(const std::string& path, const RgbImage& image, std::string& why) {
    const PngLibrary* png = loadPng(why);
    if (png == nullptr) return false;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        why = "cannot create the file";
        return false;
    }
    png_structp writer = png->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = writer == nullptr ? nullptr : png->create_info_struct(writer);
    bool written = false;
    // png_jmpbuf(), spelt out with the loaded function.
    if (info != nullptr && setjmp(*png->set_longjmp_fn(writer, longjmp, sizeof(jmp_buf))) == 0) {
        png->init_io(writer, file);
        png->set_IHDR(writer, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                      PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png->write_info(writer, info);
        for (int y = 0; y < image.height; ++y) {
            png->write_row(writer, &image.pixels[static_cast<size_t>(y) * image.width * 3]);
        }
        png->write_end(writer, nullptr);
        written = true;
    }
    png->destroy_write_struct(&writer, &info);
    bool closed = fclose(file) == 0;
    if (!written || !closed) why = "libpng could not write it";
    return written && closed;
}
