// The console, files and the heap, on POSIX.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"

#include "display_backend.h"
#include "platform/host/model/machine.h"
#include "platform/host/model/text_screen.h"
#include "trace.h"

const NoThrow noThrow = {};

void* operator new(size_t size, const NoThrow&) noexcept { return malloc(size == 0 ? 1 : size); }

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

// A signal (a resize of the terminal, for one) interrupts a call that waits on a pipe or a
// FIFO; the call is made again, so that no signal ever shortens a file.
int16_t platformOpenFile(const char* path) {
    int handle;
    do {
        handle = open(path, O_RDONLY);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0 || handle > INT16_MAX) {
        if (handle >= 0) close(handle);
        return -1;
    }
    return static_cast<int16_t>(handle);
}

// giflib reads a picture's data through here every few hundred bytes: the display looks at
// the screen being drawn from here.
int32_t platformReadFile(int16_t handle, void* buffer, uint16_t count) {
    displayNotice(machine());
    ssize_t got;
    do {
        got = read(handle, buffer, count);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

void platformCloseFile(int16_t handle) { close(handle); }
