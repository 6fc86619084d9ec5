// The console, files and the heap, on POSIX.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"

#include "display_backend.h"
#include "platform/host/model/machine.h"
#include "platform/host/model/text_screen.h"
#include "trace.h"

const NoThrow noThrow = {};

void* operator new(size_t size, const NoThrow&) noexcept { return malloc(size == 0 ? 1 : size); }

// The shell has expanded any pattern already: each argument is one name.
const char* platformFirstName(const char* argument) { return argument; }
const char* platformNextName() { return nullptr; }

int16_t platformAccess(const char* path) { return access(path, R_OK) == 0 ? 0 : -1; }

// The text also goes to the text screen, as DOS writes its console through the BIOS.
void platformWriteError(const char* text, size_t length) {
    Machine& m = machine();
    writeTeletype(m, text, length);
    displayNotice(m, true);
    displayWriteError(text, length);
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

// A directory, or a device such as a terminal, is no file to read a picture from: it fails
// at once, as on DOS, rather than when giflib reads it (or waits on it for ever).
int16_t platformOpenFile(const char* path) {
    int handle = open(path, O_RDONLY);
    struct stat info;
    if (handle < 0 || handle > INT16_MAX || fstat(handle, &info) != 0 || S_ISDIR(info.st_mode) ||
        S_ISCHR(info.st_mode)) {
        if (handle >= 0) close(handle);
        return -1;
    }
    return static_cast<int16_t>(handle);
}

// giflib reads a picture's data through here every few hundred bytes: the display looks at
// the screen being drawn from here.
int32_t platformReadFile(int16_t handle, void* buffer, uint16_t count) {
    displayNotice(machine());
    ssize_t got = read(handle, buffer, count);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

void platformCloseFile(int16_t handle) { close(handle); }
