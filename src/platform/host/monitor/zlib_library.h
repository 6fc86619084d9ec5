// zlib's gzip file reading, loaded at the first font read: a run that shows no text screen
// never links zlib.
#pragma once

#include <zlib.h>

#include <string>

struct ZlibLibrary {
    decltype(&gzopen) open;
    decltype(&gzread) read;
    decltype(&gzclose) close;
};

// zlib's functions, loaded once; null, with the reason in `why`, when the library or one of
// its functions is not there.
const ZlibLibrary* loadZlib(std::string& why);
