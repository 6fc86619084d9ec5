// The terminal's input: keys, and the answers to the query made at the start, read through
// one TerminalReader for the display's whole use of the terminal.
#pragma once

#include <stdint.h>

#include "display.h"
#include "terminal_abilities.h"

// Whether input comes within waitMs.
bool waitForInput(int waitMs);
// Reads what has come; false when the terminal has gone (end of input or an error other than
// an interruption).
bool readInput();
// The query was sent now: its answer, which may come late and in pieces, is awaited.
void awaitTerminalAnswers();
// What the terminal answered to the query, so far.
const TerminalAnswers& terminalAnswers();
// The keys read so far, into the type-ahead, waiting as long as a pause takes to decide
// what came last; Ctrl+C leaves.
void decodeKeys(DisplayInput& input);
// Milliseconds on a clock that only goes forward.
uint64_t monotonicMs();
