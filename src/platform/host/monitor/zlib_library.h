// zlib's gzip file reading and compression, loaded at the first font read or kitty image: a
// run that needs neither never links zlib.
#pragma once

#include <zlib.h>

#include <string>

struct ZlibLibrary {
    decltype(&gzopen) open;
    decltype(&gzread) read;
    decltype(&gzclose) close;
    decltype(&::compressBound) bound;
    decltype(&::compress2) compress;
};

// zlib's functions, loaded once; null, with the reason in `why`, when the library or one of
// its functions is not there.
const ZlibLibrary* loadZlib(std::string& why);
