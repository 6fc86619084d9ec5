// libpng, loaded at the first snapshot asked for, as SDL is at the first window: a run that
// writes no snapshot never links libpng and zlib under it.
#pragma once

#include <png.h>

#include <string>

#define GIFVIEW_PNG_FUNCTIONS(F) \
    F(create_write_struct)       \
    F(create_info_struct)        \
    F(set_longjmp_fn)            \
    F(set_write_fn)              \
    F(get_io_ptr)                \
    F(get_error_ptr)             \
    F(error)                     \
    F(longjmp)                   \
    F(set_IHDR)                  \
    F(write_info)                \
    F(write_row)                 \
    F(write_end)                 \
    F(destroy_write_struct)

struct PngLibrary {
#define GIFVIEW_PNG_POINTER(name) decltype(&png_##name) name;
    GIFVIEW_PNG_FUNCTIONS(GIFVIEW_PNG_POINTER)
#undef GIFVIEW_PNG_POINTER
};

// libpng's functions, loaded once; null, with the reason in `why`, when the library or one of
// its functions is not there.
const PngLibrary* loadPng(std::string& why);
