// What the terminal is found to be: its abilities, asked at the start where the environment
// leaves them open, and its size in cells and pixels, at every picture.
#pragma once

#include "terminal_abilities.h"

struct TerminalSize {
    int columns = 80;
    int rows = 24;
    int cellWidth = 0;  // pixels, or 0 when the terminal tells none
    int cellHeight = 0;
    double cellAspect() const {
        return cellWidth > 0 && cellHeight > 0 ? static_cast<double>(cellHeight) / cellWidth : 2.0;
    }
};

// The size now; the cell's pixels from the terminal's answers where the kernel knows none.
TerminalSize terminalSize(const TerminalAnswers& answers);
// Asks the terminal what the environment leaves open, and waits a little for its answer
// (terminalAnswers()); keys typed meanwhile stay in the input. Inside a multiplexer the kitty
// graphics query is left out.
void askTerminal(TerminalChoice choice);
