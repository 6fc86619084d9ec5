// The terminal's input bytes: keys, and the answers to the query made at the start.
#pragma once

#include <stdint.h>

#include <vector>

#include "display.h"
#include "terminal_abilities.h"

// Read and not yet decoded.
std::vector<uint8_t>& pendingInput();
// Whether input comes within waitMs.
bool waitForInput(int waitMs);
// Reads what has come; false when the terminal has gone (end of input or an error other than
// an interruption).
bool readInput();
// The keys read so far, into the type-ahead; Ctrl+C leaves. Answers to the query that come
// late are taken out first, as they are no keys.
void decodeKeys(DisplayInput& input, TerminalAnswers& answers);
