#include "terminal_enquiry.h"

#include <stdint.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "terminal_input.h"
#include "terminal_output.h"

extern char** environ;

namespace {

constexpr int queryAnswerMs = 250;  // how long a terminal may take to answer the query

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
    // A size no real terminal has (a pixel size given in error, a broken answer) is ignored:
    // pictures of it would take all the memory there is.
    if (plausibleCellSize(size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row, found.columns, found.rows)) {
        found.cellWidth = size.ws_xpixel / size.ws_col;
        found.cellHeight = size.ws_ypixel / size.ws_row;
    } else if (plausibleCellSize(answers.cellWidth, answers.cellHeight, found.columns, found.rows)) {
        found.cellWidth = answers.cellWidth;
        found.cellHeight = answers.cellHeight;
    }
    return found;
}

void askTerminal(TerminalChoice choice) {
    bool abilities = terminalQueryWanted(choice, environ);
    bool images = choice == TerminalChoice::sixel || choice == TerminalChoice::kitty;
    bool cellSize = (abilities || images) && !pixelSizeKnown();
    if (!abilities && !cellSize) return;
    writeToTerminal(terminalQuery(abilities && !behindMultiplexer(environ), cellSize));
    awaitTerminalAnswers();
    uint64_t deadline = monotonicMs() + queryAnswerMs;
    while (!terminalAnswers().answered) {
        uint64_t now = monotonicMs();
        if (now >= deadline || !waitForInput(static_cast<int>(deadline - now)) || !readInput()) break;
    }
}
