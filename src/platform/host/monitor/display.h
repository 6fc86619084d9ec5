// What a display is to the run: where the modelled monitor is shown, and where keys come from
// once the given ones are used up. The window and the terminal are two of them; the run chooses
// one, paces what it shows and ends the run (display_pacing.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>

#include "key_script.h"
#include "terminal_abilities.h"

struct Machine;

// The BIOS keyboard buffer's 16 words hold 15 keys: typed ahead beyond that, a key is lost.
constexpr size_t keyBufferSize = 15;

// What the person did since the display last looked.
struct DisplayInput {
    std::deque<KeyStroke> keys;  // typed ahead, as into the BIOS keyboard buffer
    bool gone = false;           // the window was closed, or Ctrl+C was pressed
    bool redraw = false;         // the window or terminal changed size, or was uncovered

    void typeAhead(KeyStroke key) {
        if (keys.size() < keyBufferSize) keys.push_back(key);
    }
};

struct DisplayOptions {
    bool desktop = false;   // DISPLAY or WAYLAND_DISPLAY is set
    bool windowed = false;  // a resizable window rather than the whole desktop
    TerminalChoice terminal = TerminalChoice::detect;  // GIFVIEW_TERMINAL
};

struct DisplayBackend {
    const char* name;
    // Whether this display can be had here; when not, why.
    bool (*probe)(const DisplayOptions& options, std::string& why);
    // Opens it, at its first use.
    bool (*open)(const DisplayOptions& options, std::string& why);
    // The screen, and what a window calls it in its title bar.
    void (*show)(const Machine& m, const std::string& title);
    // Takes in the person's input, waiting up to waitMs for some when there is none.
    void (*collect)(DisplayInput& input, int waitMs);
    // Gives back the window or the terminal; the display is not used again.
    void (*close)();
    // True when it keeps this error-stream text to write once the terminal is given back,
    // because the error stream is the terminal the screen is drawn on.
    bool (*keepErrorText)(const char* text, size_t length);
    // The shortest time between two pictures while the program draws.
    uint64_t (*frameIntervalUs)();
};
