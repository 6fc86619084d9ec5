// What the decode-only program needs of the seam on Linux: the viewer's file reading and the
// error stream, without the adapter model under them.
#include <unistd.h>

#include "../src/platform/host/file_reader.h"
#include "../src/platform/platform.h"

int16_t platformOpenFile(const char* path) { return openBlockFile(path); }

int32_t platformReadFile(int16_t handle, void* buffer, uint16_t count) {
    return readBlockFile(handle, buffer, count);
}

void platformCloseFile(int16_t handle) { closeBlockFile(handle); }

void platformWriteError(const char* text, size_t length) {
    ssize_t written = write(STDERR_FILENO, text, length);
    (void)written;
}
