// Text on standard output, for the DOS test tools.
#pragma once

#include <stdint.h>

#include "../../src/platform/dos/dos.h"
#include "../../src/platform/platform.h"

inline void say(const char* text) {
    DosRegisters r{};
    r.ax = DosFunction::writeFile << 8;
    r.bx = standardOutput;
    r.cx = static_cast<uint16_t>(strlen(text));
    r.dx = nearAddress(text);
    dosCall(r);
}
