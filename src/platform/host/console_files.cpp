// The console, files and the heap, on POSIX.
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"

#include "display_pacing.h"
#include "file_reader.h"
#include "running_machine.h"
#include "platform/host/model/text_screen.h"
#include "run_end.h"
#include "trace.h"
#include "window_title.h"

const NoThrow noThrow = {};

void* operator new(size_t size, const NoThrow&) noexcept { return malloc(size == 0 ? 1 : size); }

int16_t platformHeapRanShort() { return 0; }

// The shell has expanded any pattern already: each argument is one name.
const char* platformFirstName(const char* argument) { return argument; }
const char* platformNextName() { return nullptr; }

void platformCatchBreak(void (*)()) {}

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

int16_t platformOpenFile(const char* path) {
    int16_t handle = openBlockFile(path);
    if (handle >= 0) titleFileOpened(handle, path);
    return handle;
}

// giflib reads a picture's data through here every few hundred bytes: the display looks at
// the screen being drawn from here.
int32_t platformReadFile(int16_t handle, void* buffer, uint16_t count) {
    if (displayNoticeWhileReading(machine())) endRunAsLeft();
    int32_t got = readBlockFile(handle, buffer, count);
    if (got > 0) titleFileRead(handle, buffer, static_cast<size_t>(got));
    return got;
}

void platformCloseFile(int16_t handle) { closeBlockFile(handle); }
