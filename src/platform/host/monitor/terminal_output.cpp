#include "terminal_output.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace {

// String Terminator: ends a sixel or kitty string cut off halfway.
constexpr char stringTerminator[] = "\x1b\\";

int outputFd = -1;
std::string queued;
size_t sent = 0;
volatile sig_atomic_t outputPending = 0;  // the terminal has not taken all that was queued
volatile sig_atomic_t outputCut = 0;      // set by the signal handlers: the queue is dropped

void writeAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        bytes += done;
        count -= static_cast<size_t>(done);
    }
}

}  // namespace

void writeToTerminal(const char* bytes, size_t count) { writeAll(STDOUT_FILENO, bytes, count); }

void writeToTerminal(const std::string& bytes) { writeToTerminal(bytes.data(), bytes.size()); }

void openOutputQueue() {
    const char* name = ttyname(STDOUT_FILENO);
    if (outputFd < 0 && name != nullptr) outputFd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool outputQueueOpen() { return outputFd >= 0; }

bool sendQueuedSome() {
    if (outputCut) {
        outputCut = 0;
        queued.clear();
        sent = 0;
    }
    while (sent < queued.size()) {
        ssize_t done = write(outputFd, queued.data() + sent, queued.size() - sent);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && errno == EAGAIN) return false;
        if (done <= 0) break;  // the terminal has gone: nothing more can be sent
        sent += static_cast<size_t>(done);
    }
    queued.clear();
    sent = 0;
    outputPending = 0;
    return true;
}

void sendQueuedAll() {
    while (!sendQueuedSome()) {
        pollfd output = {outputFd, POLLOUT, 0};
        if (poll(&output, 1, -1) < 0 && errno != EINTR) return;
    }
}

void queueOutput(const std::string& bytes) {
    if (outputFd < 0) {
        writeToTerminal(bytes);
        return;
    }
    queued += bytes;
    outputPending = 1;
    sendQueuedSome();
}

void dropQueuedOutput() {
    if (!outputPending) return;
    outputCut = 1;
    writeToTerminal(stringTerminator, sizeof stringTerminator - 1);
}
