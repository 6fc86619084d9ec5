#include "png_library.h"

#include "shared_library.h"

namespace {

// The library of the libpng 1.6 headers the writer is compiled with.
constexpr const char* pngSoname = "libpng16.so.16";

bool resolve(void* library, PngLibrary& f, std::string& why) {
#define GIFVIEW_PNG_RESOLVE(name) \
    if (!resolveSymbol(library, pngSoname, "png_" #name, f.name, why)) return false;
    GIFVIEW_PNG_FUNCTIONS(GIFVIEW_PNG_RESOLVE)
#undef GIFVIEW_PNG_RESOLVE
    return true;
}

}  // namespace

const PngLibrary* loadPng(std::string& why) {
    static SharedLibrary<PngLibrary> library(pngSoname);
    return library.load(resolve, why);
}
