// The displays a run may show the monitor on, and the choice among them.
#pragma once

#include <string>

#include "platform/host/monitor/display.h"

// Shows nothing and has nobody at it: every key wait is answered by the given keys or Enter.
extern const DisplayBackend noDisplay;

// The display of this name (GIFVIEW_DISPLAY), or null for a name nobody knows.
const DisplayBackend* findDisplayBackend(const char* name);
// Without GIFVIEW_DISPLAY: a window on a desktop where SDL can open one, else the terminal
// when standard input and output are one, else none.
const DisplayBackend* chooseDisplayBackend(const DisplayOptions& options);
// The names of all displays, for messages.
std::string displayBackendNames();
