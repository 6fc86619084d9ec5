// One key from the terminal the program was started from, for the key waits that come before
// any picture: a message shown on the error stream is answered there, and no window opens for
// it. The terminal is in raw mode only while the key is awaited, and is given back as it was
// on every way out, signals included.
#pragma once

#include "key_script.h"

// True when standard input is a terminal to ask.
bool terminalKeysThere();
// The next key; false when the terminal has gone. Ctrl+C gives `left`, and Escape as the key.
bool readTerminalKey(KeyStroke& key, bool& left);
