// The terminal display: the terminal taken over, the abilities found at the start, the
// screen painted through a queue the terminal takes at its own pace, and the keys read.
#include "display_terminal.h"

#include <unistd.h>

#include <string>

#include "chafa_library.h"
#include "terminal_abilities.h"
#include "terminal_enquiry.h"
#include "terminal_input.h"
#include "terminal_output.h"
#include "terminal_ownership.h"
#include "terminal_painter.h"

extern char** environ;

namespace {

// Pictures at most about 60 times a second in cells, 15 as images, which cost far more to send.
constexpr uint64_t cellFrameUs = 16667;
constexpr uint64_t imageFrameUs = 66667;

struct Terminal {
    TerminalAbilities abilities;
    ChafaTermInfo* sequences = nullptr;
    TerminalPainter painter;
    unsigned paintedTaking = 0;  // the taking of the terminal the painter last drew on
    bool behind = false;         // a picture was left out while the terminal took the one before
};

Terminal terminal;

bool probeTerminal(const DisplayOptions&, std::string& why) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
    why = "standard input and output are not both a terminal";
    return false;
}

void findAbilities(TerminalChoice choice) {
    askTerminal(choice);
    terminal.abilities = terminalAbilities(choice, environ, terminalAnswers());
    if (terminal.sequences != nullptr) chafa().term_info_unref(terminal.sequences);
    terminal.sequences = terminalSequences(environ, terminal.abilities);
    kittyImagesInUse(terminal.abilities.pixels == TerminalPixels::kitty);
    terminal.painter.use(terminal.abilities, terminal.sequences);
}

bool openTerminal(const DisplayOptions& options, std::string& why) {
    if (!probeTerminal(options, why)) return false;
    if (loadChafa(why) == nullptr) return false;
    if (!takeTerminal(why)) return false;
    terminal.paintedTaking = terminalTakings();
    findAbilities(options.terminal);
    terminal.painter.prepare(terminalSize(terminalAnswers()));
    openOutputQueue();
    return true;
}

void closeTerminal() { releaseTerminal(); }

uint64_t terminalFrameUs() {
    return terminal.abilities.pixels == TerminalPixels::characters ? cellFrameUs : imageFrameUs;
}

void showTerminal(const Machine& m, const std::string&) {
    if (!terminalTaken()) return;
    if (outputQueueOpen() && !sendQueuedSome()) {
        terminal.behind = true;
        return;
    }
    if (terminal.paintedTaking != terminalTakings()) {
        terminal.paintedTaking = terminalTakings();
        terminal.painter.forget();
    }
    std::string out;
    terminal.painter.paint(m, terminalSize(terminalAnswers()), out);
    queueOutput(out);
}

void collectTerminal(DisplayInput& input, int waitMs) {
    if (!terminalTaken()) return;
    if (outputQueueOpen()) {
        // A key wait: the terminal shows everything, and the picture left out is drawn now.
        if (waitMs > 0) {
            sendQueuedAll();
        } else {
            sendQueuedSome();
        }
        if (terminal.behind && waitMs > 0) {
            terminal.behind = false;
            input.redraw = true;
        }
    }
    bool nothingYet = input.keys.empty() && !input.redraw && !terminalSignalled();
    if (waitForInput(nothingYet ? waitMs : 0) && !readInput()) input.gone = true;
    if (terminalResized()) input.redraw = true;
    if (terminalInterrupted()) input.gone = true;
    decodeKeys(input);
}

bool keepTerminalErrorText(const char* text, size_t length) {
    if (!terminalTaken() || !isatty(STDERR_FILENO)) return false;
    keepUntilGivenBack(text, length);
    return true;
}

}  // namespace

const DisplayBackend terminalDisplay = {"terminal",      probeTerminal, openTerminal,          showTerminal,
                                        collectTerminal, closeTerminal, keepTerminalErrorText, terminalFrameUs};
