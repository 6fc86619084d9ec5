// The console, files and the heap, on POSIX.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"

#include "trace.h"

const NoThrow noThrow = {};

void* operator new(size_t size, const NoThrow&) noexcept { return malloc(size == 0 ? 1 : size); }

int16_t platformAccess(const char* path) { return access(path, R_OK) == 0 ? 0 : -1; }

void platformWriteError(const char* text, size_t length) {
    fwrite(text, 1, length, stderr);
    fflush(stderr);
    std::string shown;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            shown += "\\n";
        } else {
            shown += text[i];
        }
    }
    traceLine("stderr " + shown);
}

int16_t platformOpenFile(const char* path) {
    int handle = open(path, O_RDONLY);
    if (handle < 0 || handle > INT16_MAX) {
        if (handle >= 0) close(handle);
        return -1;
    }
    return static_cast<int16_t>(handle);
}

int32_t platformReadFile(int16_t handle, void* buffer, uint16_t count) {
    ssize_t got = read(handle, buffer, count);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

void platformCloseFile(int16_t handle) { close(handle); }
