#include "zlib_library.h"

#include <dlfcn.h>

namespace {

constexpr const char* zlibSoname = "libz.so.1";

struct Loaded {
    bool tried = false;
    bool ok = false;
    std::string why;
    ZlibLibrary functions{};
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function, std::string& why) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) why = std::string(zlibSoname) + " has no " + name;
    return function != nullptr;
}

}  // namespace

const ZlibLibrary* loadZlib(std::string& why) {
    static Loaded loaded;
    if (!loaded.tried) {
        loaded.tried = true;
        void* library = dlopen(zlibSoname, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* error = dlerror();
            loaded.why = std::string("cannot load ") + zlibSoname + ": " + (error != nullptr ? error : "not found");
        } else {
            ZlibLibrary& f = loaded.functions;
            loaded.ok = resolve(library, "gzopen", f.open, loaded.why) &&
                        resolve(library, "gzread", f.read, loaded.why) &&
                        resolve(library, "gzclose", f.close, loaded.why);
        }
    }
    if (!loaded.ok) {
        why = loaded.why;
        return nullptr;
    }
    return &loaded.functions;
}
