#include "chafa_library.h"

#include <stdio.h>
#include <stdlib.h>

#include "shared_library.h"

namespace {

// libchafa's library name for every 1.x release.
constexpr const char* chafaSoname = "libchafa.so.0";

// g_string_free comes from glib, which libchafa links.
bool resolve(void* library, ChafaLibrary& f, std::string& why) {
#define GIFVIEW_CHAFA_RESOLVE(name) \
    if (!resolveSymbol(library, chafaSoname, "chafa_" #name, f.name, why)) return false;
    GIFVIEW_CHAFA_FUNCTIONS(GIFVIEW_CHAFA_RESOLVE)
#undef GIFVIEW_CHAFA_RESOLVE
    return resolveSymbol(library, chafaSoname, "g_string_free", f.string_free, why);
}

}  // namespace

const ChafaLibrary* loadChafa(std::string& why) {
    static SharedLibrary<ChafaLibrary> library(chafaSoname);
    return library.load(resolve, why);
}

const ChafaLibrary& chafa() {
    std::string why;
    const ChafaLibrary* functions = loadChafa(why);
    if (functions == nullptr) {
        fprintf(stderr, "gifview: %s\n", why.c_str());
        exit(2);
    }
    return *functions;
}
