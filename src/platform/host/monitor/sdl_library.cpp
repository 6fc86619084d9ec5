#include "sdl_library.h"

#include "shared_library.h"

namespace {

// SDL 2's library name on Linux, the same for every 2.x release.
constexpr const char* sdlSoname = "libSDL2-2.0.so.0";

bool resolve(void* library, SdlLibrary& f, std::string& why) {
#define GIFVIEW_SDL_RESOLVE(name) \
    if (!resolveSymbol(library, sdlSoname, "SDL_" #name, f.name, why)) return false;
    GIFVIEW_SDL_FUNCTIONS(GIFVIEW_SDL_RESOLVE)
#undef GIFVIEW_SDL_RESOLVE
    return true;
}

}  // namespace

const SdlLibrary* loadSdl(std::string& why) {
    static SharedLibrary<SdlLibrary> library(sdlSoname);
    return library.load(resolve, why);
}
