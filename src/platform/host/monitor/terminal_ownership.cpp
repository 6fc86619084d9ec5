#include "terminal_ownership.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "terminal_output.h"
#include "terminal_picture.h"

namespace {

// Alternate screen, cursor hidden, no automatic wrap at the last column; and back.
constexpr char enterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J";
constexpr char leaveSequence[] = "\x1b[0m\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";

const int fatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE};

bool active = false;
termios saved{};
std::string keptErrors;
volatile sig_atomic_t takings = 0;
volatile sig_atomic_t kittyImages = 0;  // read by the signal handlers
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t interrupted = 0;

termios rawMode(const termios& normal) {
    termios raw = normal;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// Only async-signal-safe calls: this also runs inside signal handlers.
void giveBack() {
    if (!active) return;
    active = false;
    dropQueuedOutput();
    if (kittyImages) writeToTerminal(kittyDeleteAll, sizeof kittyDeleteAll - 1);
    writeToTerminal(leaveSequence, sizeof leaveSequence - 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    writeToTerminal(keptErrors.data(), keptErrors.size());
    keptErrors.clear();
}

void takeOver() {
    termios raw = rawMode(saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    writeToTerminal(enterSequence, sizeof enterSequence - 1);
    active = true;
    takings = takings + 1;
}

void onFatalSignal(int signalNumber) {
    giveBack();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void onStop(int) {
    bool wasActive = active;
    giveBack();
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // Continued: back to raw mode, everything drawn again.
    signal(SIGTSTP, onStop);
    if (wasActive) takeOver();
    resized = 1;
}

void onResize(int) { resized = 1; }
void onInterrupt(int) { interrupted = 1; }

void handle(int signalNumber, void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

void giveBackAtExit() {
    if (active && outputQueueOpen()) sendQueuedAll();
    giveBack();
}

}  // namespace

bool takeTerminal(std::string& why) {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        why = std::string("cannot read the terminal's settings: ") + strerror(errno);
        return false;
    }
    static bool registered = false;
    if (!registered) {
        registered = true;
        atexit(giveBackAtExit);
    }
    for (int s : fatalSignals) handle(s, onFatalSignal);
    handle(SIGTSTP, onStop);
    handle(SIGWINCH, onResize);
    handle(SIGINT, onInterrupt);
    takeOver();
    return true;
}

void releaseTerminal() {
    if (active && outputQueueOpen()) sendQueuedAll();
    giveBack();
    for (int s : fatalSignals) signal(s, SIG_DFL);
    for (int s : {SIGTSTP, SIGWINCH, SIGINT}) signal(s, SIG_DFL);
}

bool terminalTaken() { return active; }

unsigned terminalTakings() { return static_cast<unsigned>(takings); }

void kittyImagesInUse(bool inUse) { kittyImages = inUse ? 1 : 0; }

void keepUntilGivenBack(const char* text, size_t length) { keptErrors.append(text, length); }

bool terminalSignalled() { return resized || interrupted; }

bool terminalResized() {
    if (!resized) return false;
    resized = 0;
    return true;
}

bool terminalInterrupted() { return interrupted != 0; }
