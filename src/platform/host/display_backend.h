// Where the modelled monitor is shown, and where keys come from once the given ones are used
// up: nowhere (`none`), an SDL window (`window`) or the terminal the program runs in
// (`terminal`). Each is one entry of the backend table.
//
// The display follows the monitor as it changes: the portable program reports nothing to it,
// so the host looks at the model from the calls the program makes anyway. File reads come
// every few hundred bytes of a picture; there the display takes in the person's input, shows
// a change of mode or colours at once and the screen's contents at most as often as the
// display asks (about 60 times a second in a window), less often when showing costs much, so that decoding keeps most of the time. A
// message written to the error stream, and every key wait, show the screen at once.
//
// Leaving: closing the window, or Ctrl+C in either display, ends the run as Escape after a
// picture would. The program knows only key codes, and a message's key wait ignores Escape,
// so from then on every key wait, the one in progress included, answers Escape at once: a
// message passes, the next picture's wait (or the one in progress) ends the viewing loop,
// the start-up mode is set again and the exit status is 0. Leaving while a file is read and
// drawn (Escape then too) does not wait for the picture: the host sets the start-up mode
// again and ends the run itself, at the next read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>

#include "platform/host/monitor/key_script.h"
#include "platform/host/monitor/terminal_abilities.h"

struct Machine;

// What the person did since the display last looked.
struct DisplayInput {
    std::deque<KeyStroke> keys;  // typed ahead, as into the BIOS keyboard buffer
    bool gone = false;           // the window was closed, or Ctrl+C was pressed
    bool redraw = false;         // the window or terminal changed size, or was uncovered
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
    void (*show)(const Machine& m);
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

// The backend of this name (GIFVIEW_DISPLAY), or null for a name nobody knows.
const DisplayBackend* findDisplayBackend(const char* name);
// Without GIFVIEW_DISPLAY: a window on a desktop where SDL can open one, else the terminal
// when standard input and output are one, else none.
const DisplayBackend* chooseDisplayBackend(const DisplayOptions& options);
// The names of all backends, for messages.
std::string displayBackendNames();

// The display of the run (hostSettings().display), for the platform functions.
// At a key wait: shows the screen now.
void displayShow(const Machine& m);
// From the calls the program makes while it draws: looks at input, and shows the screen
// when it is due (at once with `now`).
void displayNotice(const Machine& m, bool now = false);
// A key from the person: false when there is nobody to ask (no display, or it failed).
bool displayReadKey(KeyStroke& key);
// From the file reads: as displayNotice, and when the person leaves (closes the window,
// presses Ctrl+C or Escape) while the program reads and draws, the run ends at once, as
// Escape at a key wait would end it.
void displayNoticeWhileReading(const Machine& m);
// Writes error-stream text, unless the display keeps it for later. Control characters in it
// are written as visible escapes.
void displayWriteError(const char* text, size_t length);
