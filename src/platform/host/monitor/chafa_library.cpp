#include "chafa_library.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// libchafa's library name for every 1.x release.
constexpr const char* chafaSoname = "libchafa.so.0";

struct Loaded {
    bool tried = false;
    bool ok = false;
    std::string why;
    ChafaLibrary functions{};
};

template <typename Function>
bool resolveOne(void* library, const char* name, Function& function, std::string& why) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) why = std::string(chafaSoname) + " has no " + name;
    return function != nullptr;
}

bool resolve(void* library, Loaded& loaded) {
#define GIFVIEW_CHAFA_RESOLVE(name) \
    if (!resolveOne(library, "chafa_" #name, loaded.functions.name, loaded.why)) return false;
    GIFVIEW_CHAFA_FUNCTIONS(GIFVIEW_CHAFA_RESOLVE)
#undef GIFVIEW_CHAFA_RESOLVE
    return resolveOne(library, "g_string_free", loaded.functions.string_free, loaded.why);
}

}  // namespace

const ChafaLibrary* loadChafa(std::string& why) {
    static Loaded loaded;
    if (!loaded.tried) {
        loaded.tried = true;
        // Kept loaded to the end: glib's and libchafa's own state lives in it.
        void* library = dlopen(chafaSoname, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* error = dlerror();
            loaded.why = std::string("cannot load ") + chafaSoname + ": " + (error != nullptr ? error : "not found");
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

const ChafaLibrary& chafa() {
    std::string why;
    const ChafaLibrary* functions = loadChafa(why);
    if (functions == nullptr) {
        fprintf(stderr, "gifview: %s\n", why.c_str());
        exit(2);
    }
    return *functions;
}
