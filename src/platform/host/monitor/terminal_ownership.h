// The terminal taken over for the display (raw keyboard, alternate screen, cursor hidden) and
// given back as it was on every way out: the display's close, the process's exit and the
// signals that end or stop it.
#pragma once

#include <stddef.h>

#include <string>

// Takes the terminal over and sets the handlers; false, with why, when its settings cannot be read.
bool takeTerminal(std::string& why);
// Gives it back and takes the handlers away.
void releaseTerminal();
// True while the display has the terminal.
bool terminalTaken();
// Counts the times the terminal was taken over: after a stop and a continue the terminal
// shows what it showed before the program, so everything is drawn again.
unsigned terminalTakings();

// Kitty images stay in the terminal's memory unless deleted when it is given back.
void kittyImagesInUse(bool inUse);
// Error-stream text that waits for the terminal to be given back, where it then stays.
void keepUntilGivenBack(const char* text, size_t length);

// True when a signal below has come and not yet been read.
bool terminalSignalled();
// Set by the signal handlers, and cleared as read: the terminal changed size or was continued
// after a stop.
bool terminalResized();
// Ctrl+C arrived as a signal (before raw mode, or from another process).
bool terminalInterrupted();
