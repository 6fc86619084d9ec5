// The text screen as the BIOS keeps it: characters and attributes in text memory, the cursor
// in the BIOS data area. What DOS writes to its console goes there through the BIOS teletype;
// the monitor reads it through model_view.h.
#pragma once

#include <stddef.h>

#include "machine.h"
#include "model_view.h"

// Writes as DOS writes to the console in a text mode: each character at the cursor, which
// then moves on, the screen scrolling up from its last line. A line feed also returns the
// cursor to the first column, as the program's own DOS runtime writes "\r\n" for it; a
// carriage return and a backspace move the cursor, a bell sounds nothing. In a graphics mode
// nothing is written. A mode set puts the cursor home, as the BIOS does.
void writeTeletype(Machine& m, const char* text, size_t length);
