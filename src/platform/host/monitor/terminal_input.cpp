#include "terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "pc_keys.h"

namespace {

constexpr int sequencePauseMs = 40;  // how long the rest of an escape sequence may take

}  // namespace

std::vector<uint8_t>& pendingInput() {
    static std::vector<uint8_t> pending;
    return pending;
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
    pendingInput().insert(pendingInput().end(), bytes, bytes + got);
    return true;
}

void decodeKeys(DisplayInput& input, TerminalAnswers& answers) {
    std::vector<uint8_t>& pending = pendingInput();
    takeTerminalAnswers(pending, answers);
    while (!pending.empty() && !input.gone) {
        KeyStroke key{};
        size_t used = 0;
        TerminalInput got = decodeTerminalInput(pending.data(), pending.size(), false, key, used);
        if (got == TerminalInput::incomplete) {
            if (waitForInput(sequencePauseMs) && readInput()) continue;
            got = decodeTerminalInput(pending.data(), pending.size(), true, key, used);
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
        if (got != TerminalInput::key) continue;
        if (key.code == terminalInterrupt && key.scanCode == 0) {
            input.gone = true;
        } else {
            input.typeAhead(key);
        }
    }
}
