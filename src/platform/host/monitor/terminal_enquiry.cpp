#include "terminal_enquiry.h"

#include <stdint.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "terminal_input.h"
#include "terminal_output.h"

extern char** environ;

namespace {

constexpr int queryAnswerMs = 250;  // how long a terminal may take to answer the query

uint64_t milliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

bool pixelSizeKnown() {
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0;
}

}  // namespace

TerminalSize terminalSize(const TerminalAnswers& answers) {
    TerminalSize found;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return found;
    found.columns = size.ws_col;
    found.rows = size.ws_row;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
        found.cellWidth = size.ws_xpixel / size.ws_col;
        found.cellHeight = size.ws_ypixel / size.ws_row;
    } else if (answers.cellWidth > 0 && answers.cellHeight > 0) {
        found.cellWidth = answers.cellWidth;
        found.cellHeight = answers.cellHeight;
    }
    return found;
}

void askTerminal(TerminalChoice choice, TerminalAnswers& answers) {
    bool abilities = terminalQueryWanted(choice, environ);
    bool images = choice == TerminalChoice::sixel || choice == TerminalChoice::kitty;
    bool cellSize = (abilities || images) && !pixelSizeKnown();
    if (!abilities && !cellSize) return;
    writeToTerminal(terminalQuery(abilities, cellSize));
    uint64_t deadline = milliseconds() + queryAnswerMs;
    while (!answers.answered) {
        uint64_t now = milliseconds();
        if (now >= deadline || !waitForInput(static_cast<int>(deadline - now)) || !readInput()) break;
        takeTerminalAnswers(pendingInput(), answers);
    }
}
