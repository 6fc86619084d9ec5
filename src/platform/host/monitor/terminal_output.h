// What goes to the terminal. Pictures wait in a queue for the terminal to take them, through
// a second opening of it that never blocks: a terminal slow to take a picture (a multiplexer,
// a remote link) holds up the next picture, never the decoding.
#pragma once

#include <stddef.h>

#include <string>

// Writes all of it to standard output now. Async-signal-safe.
void writeToTerminal(const char* bytes, size_t count);
void writeToTerminal(const std::string& bytes);

// Opens the queue's way to the terminal; without one, queued bytes are written at once.
void openOutputQueue();
// True when the queue has its own way to the terminal.
bool outputQueueOpen();
// Adds the bytes to the queue and sends what the terminal takes now.
void queueOutput(const std::string& bytes);
// Sends what the terminal takes now; true when it has taken everything.
bool sendQueuedSome();
// Waits until the terminal has taken everything queued.
void sendQueuedAll();
// Drops what is queued, ending a sixel or kitty string cut off halfway, when the terminal is
// given back before it took everything. Async-signal-safe.
void dropQueuedOutput();
