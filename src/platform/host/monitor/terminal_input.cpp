#include "terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "pc_keys.h"
#include "terminal_reader.h"

namespace {

TerminalReader& reader() {
    static TerminalReader r;
    return r;
}

}  // namespace

uint64_t monotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

bool waitForInput(int waitMs) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, waitMs) > 0 && (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool readInput() {
    uint8_t bytes[256];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    if (got == 0) return false;
    reader().add(bytes, static_cast<size_t>(got), monotonicMs());
    return true;
}

void awaitTerminalAnswers() { reader().awaitAnswers(monotonicMs()); }

const TerminalAnswers& terminalAnswers() { return reader().answers(); }

void decodeKeys(DisplayInput& input) {
    while (!input.gone) {
        KeyStroke key{};
        while (!input.gone && reader().nextKey(key, monotonicMs())) {
            if (key.code == terminalInterrupt && key.scanCode == 0) {
                input.gone = true;
            } else {
                input.typeAhead(key);
            }
        }
        int waitMs = reader().msUntilDecided(monotonicMs());
        if (input.gone || waitMs < 0) return;
        // The rest of a sequence comes at once, or the pause decides what came.
        if (waitForInput(waitMs) && !readInput()) input.gone = true;
    }
}
