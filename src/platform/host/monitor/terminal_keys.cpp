#include "terminal_keys.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "pc_keys.h"
#include "terminal_input.h"
#include "terminal_reader.h"

namespace {

const int fatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

termios saved;
volatile sig_atomic_t raw = 0;
struct sigaction previous[sizeof fatalSignals / sizeof fatalSignals[0]];

// Only async-signal-safe calls: this also runs inside the signal handler.
void giveBack() {
    if (raw == 0) return;
    raw = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void onFatalSignal(int signalNumber) {
    giveBack();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

bool takeOver() {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios keys = saved;
    keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    keys.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof fatalSignals / sizeof fatalSignals[0]; ++i) {
        sigaction(fatalSignals[i], &action, &previous[i]);
    }
    raw = 1;
    return tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
}

void release() {
    giveBack();
    for (size_t i = 0; i < sizeof fatalSignals / sizeof fatalSignals[0]; ++i) {
        sigaction(fatalSignals[i], &previous[i], nullptr);
    }
}

// Bytes from the terminal, waiting up to waitMs (-1: as long as it takes); false at its end.
bool readMore(TerminalReader& reader, int waitMs) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready;
    do {
        ready = poll(&input, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return true;
    uint8_t bytes[64];
    ssize_t got;
    do {
        got = read(STDIN_FILENO, bytes, sizeof bytes);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    reader.add(bytes, static_cast<size_t>(got), monotonicMs());
    return true;
}

}  // namespace

bool terminalKeysThere() { return isatty(STDIN_FILENO) != 0; }

bool readTerminalKey(KeyStroke& key, bool& left) {
    left = false;
    if (!takeOver()) {
        release();
        return false;
    }
    TerminalReader reader;
    bool got = false;
    while (!(got = reader.nextKey(key, monotonicMs()))) {
        if (!readMore(reader, reader.msUntilDecided(monotonicMs()))) break;
    }
    if (got && key.code == terminalInterrupt && key.scanCode == 0) {
        left = true;
        key = characterKey(PcCode::escape);
    }
    release();
    return got;
}
