#include "sdl_library.h"

#include <dlfcn.h>

namespace {

// SDL 2's library name on Linux, the same for every 2.x release.
constexpr const char* sdlSoname = "libSDL2-2.0.so.0";

struct Loaded {
    bool tried = false;
    bool ok = false;
    std::string why;
    SdlLibrary functions{};
};

bool resolve(void* library, Loaded& loaded) {
#define GIFVIEW_SDL_RESOLVE(name)                                                              \
    loaded.functions.name = reinterpret_cast<decltype(&SDL_##name)>(dlsym(library, "SDL_" #name)); \
    if (loaded.functions.name == nullptr) {                                                    \
        loaded.why = std::string(sdlSoname) + " has no SDL_" #name;                            \
        return false;                                                                          \
    }
    GIFVIEW_SDL_FUNCTIONS(GIFVIEW_SDL_RESOLVE)
#undef GIFVIEW_SDL_RESOLVE
    return true;
}

}  // namespace

const SdlLibrary* loadSdl(std::string& why) {
    static Loaded loaded;
    if (!loaded.tried) {
        loaded.tried = true;
        // Kept loaded to the end: SDL's own exit handlers live in it.
        void* library = dlopen(sdlSoname, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* error = dlerror();
            loaded.why = std::string("cannot load ") + sdlSoname + ": " + (error != nullptr ? error : "not found");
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
