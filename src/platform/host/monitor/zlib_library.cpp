#include "zlib_library.h"

#include "shared_library.h"

namespace {

constexpr const char* zlibSoname = "libz.so.1";

bool resolve(void* library, ZlibLibrary& f, std::string& why) {
    return resolveSymbol(library, zlibSoname, "gzopen", f.open, why) &&
           resolveSymbol(library, zlibSoname, "gzread", f.read, why) &&
           resolveSymbol(library, zlibSoname, "gzclose", f.close, why) &&
           resolveSymbol(library, zlibSoname, "compressBound", f.bound, why) &&
           resolveSymbol(library, zlibSoname, "compress2", f.compress, why);
}

}  // namespace

const ZlibLibrary* loadZlib(std::string& why) {
    static SharedLibrary<ZlibLibrary> library(zlibSoname);
    return library.load(resolve, why);
}
