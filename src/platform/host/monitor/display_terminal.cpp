// The terminal display: raw keyboard, alternate screen, 24-bit colour cells, and the
// terminal given back as it was on every way out, signals included.
#include "display_terminal.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "monitor_view.h"
#include "pc_characters.h"
#include "pc_keys.h"
#include "platform/host/model/model_view.h"

namespace {

constexpr uint16_t upperHalfBlock = 0x2580;
constexpr size_t keyBufferSize = 15;  // the BIOS keyboard buffer's 16 words hold 15 keys
constexpr int sequencePauseMs = 40;   // how long the rest of an escape sequence may take
// Alternate screen, cursor hidden, no automatic wrap at the last column; and back.
constexpr char enterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J";
constexpr char leaveSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

const int fatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE};

struct Terminal {
    bool active = false;
    termios saved{};
    std::vector<TerminalCell> drawn;
    int drawnColumns = 0;
    int drawnRows = 0;
    std::vector<uint8_t> pending;
    std::string keptErrors;
    RgbImage picture;
    std::vector<TerminalCell> cells;
};

Terminal terminal;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t interrupted = 0;

void writeAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        bytes += done;
        count -= static_cast<size_t>(done);
    }
}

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
    if (!terminal.active) return;
    terminal.active = false;
    writeAll(STDOUT_FILENO, leaveSequence, sizeof leaveSequence - 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved);
    writeAll(STDERR_FILENO, terminal.keptErrors.data(), terminal.keptErrors.size());
    terminal.keptErrors.clear();
}

void takeOver() {
    termios raw = rawMode(terminal.saved);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    writeAll(STDOUT_FILENO, enterSequence, sizeof enterSequence - 1);
    terminal.active = true;
    terminal.drawnColumns = 0;
}

void onFatalSignal(int signalNumber) {
    giveBack();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void onStop(int) {
    bool wasActive = terminal.active;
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

void giveBackAtExit() { giveBack(); }

bool probeTerminal(const DisplayOptions&, std::string& why) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
    why = "standard input and output are not both a terminal";
    return false;
}

bool openTerminal(const DisplayOptions& options, std::string& why) {
    if (!probeTerminal(options, why)) return false;
    if (tcgetattr(STDIN_FILENO, &terminal.saved) != 0) {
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

void closeTerminal() {
    giveBack();
    for (int s : fatalSignals) signal(s, SIG_DFL);
    for (int s : {SIGTSTP, SIGWINCH, SIGINT}) signal(s, SIG_DFL);
}

void terminalSize(int& columns, int& rows, double& cellAspect) {
    winsize size{};
    columns = 80;
    rows = 24;
    cellAspect = 2.0;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return;
    columns = size.ws_col;
    rows = size.ws_row;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
        cellAspect = (static_cast<double>(size.ws_ypixel) / rows) / (static_cast<double>(size.ws_xpixel) / columns);
    }
}

void copyColour(uint8_t to[3], const uint8_t from[3]) { memcpy(to, from, 3); }

// The text screen as text, centred; what does not fit is cut off.
void textCells(const Machine& m, int columns, int rows, std::vector<TerminalCell>& cells) {
    cells.assign(static_cast<size_t>(columns) * rows, TerminalCell{' ', {0, 0, 0}, {0, 0, 0}});
    TextScreenSize size = textScreenSize(m);
    int left = columns > size.columns ? (columns - size.columns) / 2 : 0;
    int top = rows > size.rows ? (rows - size.rows) / 2 : 0;
    for (int row = 0; row < size.rows && top + row < rows; ++row) {
        for (int column = 0; column < size.columns && left + column < columns; ++column) {
            TextCell text = textCellAt(m, row, column);
            TerminalCell& cell = cells[static_cast<size_t>(top + row) * columns + left + column];
            cell.unicode = text.character == 0 ? ' ' : unicodeOfPcCharacter(text.character);
            copyColour(cell.foreground, text.foreground);
            copyColour(cell.background, text.background);
        }
    }
}

void appendUtf8(std::string& out, uint16_t unicode) {
    if (unicode < 0x80) {
        out += static_cast<char>(unicode);
    } else if (unicode < 0x800) {
        out += static_cast<char>(0xC0 | (unicode >> 6));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unicode >> 12));
        out += static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    }
}

void appendColour(std::string& out, int layer, const uint8_t rgb[3]) {
    out += "\x1b[";
    out += std::to_string(layer);
    out += ";2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]) + "m";
}

// Only the cells that changed since the last picture, unless the size changed.
void drawCells(const std::vector<TerminalCell>& cells, int columns, int rows) {
    bool whole = columns != terminal.drawnColumns || rows != terminal.drawnRows;
    std::string out;
    if (whole) out += "\x1b[0m\x1b[2J";
    const TerminalCell* last = nullptr;
    for (int row = 0; row < rows; ++row) {
        bool placed = false;
        for (int column = 0; column < columns; ++column) {
            size_t i = static_cast<size_t>(row) * columns + column;
            const TerminalCell& cell = cells[i];
            if (!whole && cell == terminal.drawn[i]) {
                placed = false;
                continue;
            }
            if (!placed) out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
            placed = true;
            if (last == nullptr || memcmp(last->foreground, cell.foreground, 3) != 0) {
                appendColour(out, 38, cell.foreground);
            }
            if (last == nullptr || memcmp(last->background, cell.background, 3) != 0) {
                appendColour(out, 48, cell.background);
            }
            appendUtf8(out, cell.unicode);
            last = &cell;
        }
    }
    writeAll(STDOUT_FILENO, out.data(), out.size());
    terminal.drawn = cells;
    terminal.drawnColumns = columns;
    terminal.drawnRows = rows;
}

void showTerminal(const Machine& m) {
    if (!terminal.active) return;
    int columns = 0, rows = 0;
    double cellAspect = 2.0;
    terminalSize(columns, rows, cellAspect);
    if (screenLayout(m).kind == ScreenKind::text) {
        textCells(m, columns, rows, terminal.cells);
    } else {
        static const PcFont noFont;
        monitorPicture(m, noFont, terminal.picture);
        halfBlockCells(terminal.picture, columns, rows, cellAspect, terminal.cells);
    }
    drawCells(terminal.cells, columns, rows);
}

bool waitForInput(int waitMs) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, waitMs) > 0 && (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// False when the terminal has gone (end of input or an error other than an interruption).
bool readInput() {
    uint8_t bytes[256];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    if (got == 0) return false;
    terminal.pending.insert(terminal.pending.end(), bytes, bytes + got);
    return true;
}

void decodeInput(DisplayInput& input) {
    while (!terminal.pending.empty() && !input.gone) {
        KeyStroke key{};
        size_t used = 0;
        TerminalInput got = decodeTerminalInput(terminal.pending.data(), terminal.pending.size(), false, key, used);
        if (got == TerminalInput::incomplete) {
            if (waitForInput(sequencePauseMs) && readInput()) continue;
            got = decodeTerminalInput(terminal.pending.data(), terminal.pending.size(), true, key, used);
        }
        terminal.pending.erase(terminal.pending.begin(), terminal.pending.begin() + static_cast<long>(used));
        if (got != TerminalInput::key) continue;
        if (key.code == terminalInterrupt && key.scanCode == 0) {
            input.gone = true;
        } else if (input.keys.size() < keyBufferSize) {
            input.keys.push_back(key);
        }
    }
}

void collectTerminal(DisplayInput& input, int waitMs) {
    if (!terminal.active) return;
    bool nothingYet = input.keys.empty() && !input.redraw && !resized && !interrupted;
    if (waitForInput(nothingYet ? waitMs : 0) && !readInput()) input.gone = true;
    if (resized) {
        resized = 0;
        input.redraw = true;
    }
    if (interrupted) input.gone = true;
    decodeInput(input);
}

bool keepTerminalErrorText(const char* text, size_t length) {
    if (!terminal.active || !isatty(STDERR_FILENO)) return false;
    terminal.keptErrors.append(text, length);
    return true;
}

}  // namespace

bool TerminalCell::operator==(const TerminalCell& other) const {
    return unicode == other.unicode && memcmp(foreground, other.foreground, 3) == 0 &&
           memcmp(background, other.background, 3) == 0;
}

void halfBlockCells(const RgbImage& picture, int columns, int rows, double cellAspect,
                    std::vector<TerminalCell>& cells) {
    cells.assign(static_cast<size_t>(columns) * rows, TerminalCell{upperHalfBlock, {0, 0, 0}, {0, 0, 0}});
    // Two dots to a cell, each half as tall as the cell.
    ScreenRect place = fitFourByThree(columns, rows * 2, cellAspect / 2.0);
    if (picture.width <= 0 || picture.height <= 0 || place.width <= 0) return;
    for (int dotY = 0; dotY < place.height; ++dotY) {
        int sourceY = static_cast<int>((dotY + 0.5) * picture.height / place.height);
        int y = place.y + dotY;
        for (int dotX = 0; dotX < place.width; ++dotX) {
            int sourceX = static_cast<int>((dotX + 0.5) * picture.width / place.width);
            const uint8_t* rgb = &picture.pixels[(static_cast<size_t>(sourceY) * picture.width + sourceX) * 3];
            TerminalCell& cell = cells[static_cast<size_t>(y / 2) * columns + place.x + dotX];
            copyColour(y % 2 == 0 ? cell.foreground : cell.background, rgb);
        }
    }
}

const DisplayBackend terminalDisplay = {"terminal",   probeTerminal,  openTerminal,         showTerminal,
                                        collectTerminal, closeTerminal, keepTerminalErrorText};
