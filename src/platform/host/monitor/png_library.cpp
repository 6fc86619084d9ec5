#include "png_library.h"

#include <dlfcn.h>

namespace {

// The library of the libpng 1.6 headers the writer is compiled with.
constexpr const char* pngSoname = "libpng16.so.16";

struct Loaded {
    bool tried = false;
    bool ok = false;
    std::string why;
    PngLibrary functions{};
};

bool resolve(void* library, Loaded& loaded) {
#define GIFVIEW_PNG_RESOLVE(name)                                                              \
    loaded.functions.name = reinterpret_cast<decltype(&png_##name)>(dlsym(library, "png_" #name)); \
    if (loaded.functions.name == nullptr) {                                                    \
        loaded.why = std::string(pngSoname) + " has no png_" #name;                            \
        return false;                                                                          \
    }
    GIFVIEW_PNG_FUNCTIONS(GIFVIEW_PNG_RESOLVE)
#undef GIFVIEW_PNG_RESOLVE
    return true;
}

}  // namespace

const PngLibrary* loadPng(std::string& why) {
    static Loaded loaded;
    if (!loaded.tried) {
        loaded.tried = true;
        void* library = dlopen(pngSoname, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* error = dlerror();
            loaded.why = std::string("cannot load ") + pngSoname + ": " + (error != nullptr ? error : "not found");
        } else {
            loaded.ok = resolve(library, loaded);
        }
    }
    if (!loaded.ok) {
        why = loaded.why;
        return nullptr;
    }
    return &loaded.functions;
}
