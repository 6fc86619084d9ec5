// Where the modelled screen is shown while the program waits for a key, and where keys come
// from once the given ones are used up. Only `none` exists yet; a window or a terminal plugs
// in as another entry of the backend table.
#pragma once

#include <stdint.h>

struct Machine;

struct DisplayBackend {
    const char* name;
    bool available;
    // Shows the screen as it is at a key wait.
    void (*show)(const Machine& m);
    // A key code from the person at the display, or -1 when there is nobody to wait for.
    int16_t (*readKey)();
};

// The backend of this name (GIFVIEW_DISPLAY), or null for a name nobody knows.
const DisplayBackend* findDisplayBackend(const char* name);
