// The terminal display: raw keyboard, alternate screen, the abilities found at the start,
// cells drawn where they changed, and the terminal given back as it was on every way out,
// signals included.
#include "display_terminal.h"

#include <chafa.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "monitor_view.h"
#include "pc_characters.h"
#include "pc_keys.h"
#include "platform/host/model/model_view.h"
#include "terminal_abilities.h"
#include "terminal_picture.h"

extern char** environ;

namespace {

constexpr size_t keyBufferSize = 15;  // the BIOS keyboard buffer's 16 words hold 15 keys
constexpr int sequencePauseMs = 40;   // how long the rest of an escape sequence may take
constexpr int queryAnswerMs = 250;    // how long a terminal may take to answer the query
// A cell's size in pixels when the terminal tells none: a VGA's text cell.
constexpr int defaultCellWidth = 8;
constexpr int defaultCellHeight = 16;
// Pictures at most about 60 times a second in cells, 15 as images, which cost far more to send.
constexpr uint64_t cellFrameUs = 16667;
constexpr uint64_t imageFrameUs = 66667;
// Alternate screen, cursor hidden, no automatic wrap at the last column; and back.
constexpr char enterSequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J";
constexpr char leaveSequence[] = "\x1b[0m\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";
// Removes every kitty image from the screen and from the terminal's memory.
constexpr char kittyDeleteAll[] = "\x1b_Ga=d,d=A\x1b\\";
// String Terminator: ends a sixel or kitty string cut off halfway.
constexpr char stringTerminator[] = "\x1b\\";

const int fatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE};

struct Terminal {
    bool active = false;
    termios saved{};
    TerminalAbilities abilities;
    TerminalAnswers answers;
    ChafaTermInfo* sequences = nullptr;
    std::vector<TerminalCell> drawn;
    int drawnColumns = 0;
    int drawnRows = 0;
    bool imageShown = false;
    bool cursorShown = false;
    // What goes to the terminal waits here for it to take it, through a second opening of
    // the terminal that never blocks: a terminal slow to take a picture (a multiplexer, a
    // remote link) holds up the next picture, never the decoding.
    int outputFd = -1;
    std::string queued;
    size_t sent = 0;
    bool behind = false;  // a picture was left out while the terminal took the one before
    std::vector<uint8_t> pending;
    std::string keptErrors;
    RgbImage picture;
    std::vector<TerminalCell> cells;
    TerminalImage image;
};

Terminal terminal;
volatile sig_atomic_t kittyImages = 0;  // read by the signal handlers
volatile sig_atomic_t outputPending = 0;  // the terminal has not taken all that was queued
volatile sig_atomic_t outputCut = 0;      // set by the signal handlers: the queue is dropped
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

void writeOut(const std::string& bytes) { writeAll(STDOUT_FILENO, bytes.data(), bytes.size()); }

void openOutput() {
    const char* name = ttyname(STDOUT_FILENO);
    if (terminal.outputFd < 0 && name != nullptr) {
        terminal.outputFd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
}

// Writes what the terminal takes now; true when it has taken everything.
bool sendSome() {
    if (outputCut) {
        outputCut = 0;
        terminal.queued.clear();
        terminal.sent = 0;
    }
    while (terminal.sent < terminal.queued.size()) {
        ssize_t done = write(terminal.outputFd, terminal.queued.data() + terminal.sent,
                             terminal.queued.size() - terminal.sent);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && errno == EAGAIN) return false;
        if (done <= 0) break;  // the terminal has gone: nothing more can be sent
        terminal.sent += static_cast<size_t>(done);
    }
    terminal.queued.clear();
    terminal.sent = 0;
    outputPending = 0;
    return true;
}

// Waits until the terminal has taken everything queued.
void sendAll() {
    while (!sendSome()) {
        pollfd output = {terminal.outputFd, POLLOUT, 0};
        if (poll(&output, 1, -1) < 0 && errno != EINTR) return;
    }
}

void send(const std::string& bytes) {
    if (terminal.outputFd < 0) {
        writeOut(bytes);
        return;
    }
    terminal.queued += bytes;
    outputPending = 1;
    sendSome();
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
    if (outputPending) {
        outputCut = 1;
        writeAll(STDOUT_FILENO, stringTerminator, sizeof stringTerminator - 1);
    }
    if (kittyImages) writeAll(STDOUT_FILENO, kittyDeleteAll, sizeof kittyDeleteAll - 1);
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
    terminal.cursorShown = false;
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

void giveBackAtExit() {
    if (terminal.active && terminal.outputFd >= 0) sendAll();
    giveBack();
}

bool probeTerminal(const DisplayOptions&, std::string& why) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
    why = "standard input and output are not both a terminal";
    return false;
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

uint64_t milliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

struct TerminalSize {
    int columns = 80;
    int rows = 24;
    int cellWidth = 0;  // pixels, or 0 when the terminal tells none
    int cellHeight = 0;
    double cellAspect() const {
        return cellWidth > 0 && cellHeight > 0 ? static_cast<double>(cellHeight) / cellWidth : 2.0;
    }
};

TerminalSize terminalSize() {
    TerminalSize found;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return found;
    found.columns = size.ws_col;
    found.rows = size.ws_row;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
        found.cellWidth = size.ws_xpixel / size.ws_col;
        found.cellHeight = size.ws_ypixel / size.ws_row;
    } else if (terminal.answers.cellWidth > 0 && terminal.answers.cellHeight > 0) {
        found.cellWidth = terminal.answers.cellWidth;
        found.cellHeight = terminal.answers.cellHeight;
    }
    return found;
}

bool pixelSizeKnown() {
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_ypixel > 0;
}

// Asks the terminal what the environment leaves open, and waits a little for its answer;
// keys typed meanwhile stay in the input.
void askTerminal(TerminalChoice choice) {
    bool abilities = terminalQueryWanted(choice, environ);
    bool images = choice == TerminalChoice::sixel || choice == TerminalChoice::kitty;
    bool cellSize = (abilities || images) && !pixelSizeKnown();
    if (!abilities && !cellSize) return;
    writeOut(terminalQuery(abilities, cellSize));
    uint64_t deadline = milliseconds() + queryAnswerMs;
    while (!terminal.answers.answered) {
        uint64_t now = milliseconds();
        if (now >= deadline || !waitForInput(static_cast<int>(deadline - now)) || !readInput()) break;
        takeTerminalAnswers(terminal.pending, terminal.answers);
    }
}

void findAbilities(TerminalChoice choice) {
    askTerminal(choice);
    terminal.abilities = terminalAbilities(choice, environ, terminal.answers);
    if (terminal.sequences != nullptr) chafa_term_info_unref(terminal.sequences);
    terminal.sequences = terminalSequences(environ, terminal.abilities);
    kittyImages = terminal.abilities.pixels == TerminalPixels::kitty;
}

// libchafa's canvas for this terminal made before the first picture, which is then drawn
// as fast as the ones after it.
void prepareCanvas() {
    RgbImage black;
    black.width = black.height = 1;
    black.pixels.assign(3, 0);
    TerminalSize size = terminalSize();
    if (terminal.abilities.pixels == TerminalPixels::characters) {
        std::vector<TerminalCell> cells;
        pictureCells(black, terminal.abilities.colours, size.columns, size.rows, size.cellAspect(), cells);
    } else {
        TerminalImage image;
        pictureImage(black, terminal.abilities.pixels, terminal.sequences, size.columns, size.rows,
                     size.cellWidth > 0 ? size.cellWidth : defaultCellWidth,
                     size.cellHeight > 0 ? size.cellHeight : defaultCellHeight, image);
    }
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
    findAbilities(options.terminal);
    prepareCanvas();
    openOutput();
    return true;
}

void closeTerminal() {
    if (terminal.active && terminal.outputFd >= 0) sendAll();
    giveBack();
    for (int s : fatalSignals) signal(s, SIG_DFL);
    for (int s : {SIGTSTP, SIGWINCH, SIGINT}) signal(s, SIG_DFL);
}

uint64_t terminalFrameUs() {
    return terminal.abilities.pixels == TerminalPixels::characters ? cellFrameUs : imageFrameUs;
}

// The text screen as text, centred, what does not fit cut off; where its cursor is shown.
void textCells(const Machine& m, const TerminalSize& size, std::vector<TerminalCell>& cells, int& cursorColumn,
               int& cursorRow) {
    TerminalColours colours = terminal.abilities.colours;
    const uint8_t black[3] = {0, 0, 0};
    int32_t blank = terminalColour(colours, black);
    cells.assign(static_cast<size_t>(size.columns) * size.rows, TerminalCell{' ', blank, blank});
    TextScreenSize text = textScreenSize(m);
    int left = size.columns > text.columns ? (size.columns - text.columns) / 2 : 0;
    int top = size.rows > text.rows ? (size.rows - text.rows) / 2 : 0;
    for (int row = 0; row < text.rows && top + row < size.rows; ++row) {
        for (int column = 0; column < text.columns && left + column < size.columns; ++column) {
            TextCell pc = textCellAt(m, row, column);
            TerminalCell& cell = cells[static_cast<size_t>(top + row) * size.columns + left + column];
            cell.unicode = pc.character == 0 ? ' ' : unicodeOfPcCharacter(pc.character);
            cell.foreground = terminalColour(colours, pc.foreground);
            cell.background = terminalColour(colours, pc.background);
        }
    }
    int row = 0, column = 0;
    textCursor(m, row, column);
    cursorColumn = left + column;
    cursorRow = top + row;
}

void appendUtf8(std::string& out, uint32_t unicode) {
    if (unicode < 0x80) {
        out += static_cast<char>(unicode);
    } else if (unicode < 0x800) {
        out += static_cast<char>(0xC0 | (unicode >> 6));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else if (unicode < 0x10000) {
        out += static_cast<char>(0xE0 | (unicode >> 12));
        out += static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (unicode >> 18));
        out += static_cast<char>(0x80 | ((unicode >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    }
}

// The terminal's sequences, as libchafa writes them for it.
class Sequences {
public:
    explicit Sequences(std::string& out) : out_(out) {}
    void colours(int32_t foreground, int32_t background) {
        ChafaTermInfo* info = terminal.sequences;
        char* end = buffer_;
        switch (terminal.abilities.colours) {
            case TerminalColours::direct:
                end = chafa_term_info_emit_set_color_fgbg_direct(info, buffer_, component(foreground, 16),
                                                                 component(foreground, 8), component(foreground, 0),
                                                                 component(background, 16), component(background, 8),
                                                                 component(background, 0));
                break;
            case TerminalColours::palette256:
                end = chafa_term_info_emit_set_color_fgbg_256(info, buffer_, static_cast<guint8>(foreground),
                                                              static_cast<guint8>(background));
                break;
            case TerminalColours::sixteen:
                end = chafa_term_info_emit_set_color_fgbg_16(info, buffer_, static_cast<guint8>(foreground),
                                                             static_cast<guint8>(background));
                break;
            case TerminalColours::none:
                break;
        }
        out_.append(buffer_, static_cast<size_t>(end - buffer_));
    }
    void moveTo(int column, int row) {
        put(chafa_term_info_emit_cursor_to_pos(terminal.sequences, buffer_, static_cast<guint>(column),
                                               static_cast<guint>(row)));
    }
    // Everything blank, in black where the terminal has colours.
    void clear() {
        if (terminal.imageShown && terminal.abilities.pixels == TerminalPixels::kitty) out_ += kittyDeleteAll;
        put(chafa_term_info_emit_reset_attributes(terminal.sequences, buffer_));
        const uint8_t black[3] = {0, 0, 0};
        int32_t blank = terminalColour(terminal.abilities.colours, black);
        colours(blank, blank);
        put(chafa_term_info_emit_clear(terminal.sequences, buffer_));
    }
    void cursor(bool shown) {
        if (shown == terminal.cursorShown) return;
        terminal.cursorShown = shown;
        put(shown ? chafa_term_info_emit_enable_cursor(terminal.sequences, buffer_)
                  : chafa_term_info_emit_disable_cursor(terminal.sequences, buffer_));
    }

private:
    static guint8 component(int32_t rgb, int shift) { return static_cast<guint8>((rgb >> shift) & 0xFF); }
    void put(char* end) { out_.append(buffer_, static_cast<size_t>(end - buffer_)); }
    std::string& out_;
    char buffer_[CHAFA_TERM_SEQ_LENGTH_MAX * 2];
};

// Only the cells that changed since the last picture, unless the size changed or an image
// was shown.
void drawCells(const std::vector<TerminalCell>& cells, int columns, int rows, std::string& out) {
    bool whole = columns != terminal.drawnColumns || rows != terminal.drawnRows || terminal.imageShown;
    Sequences sequences(out);
    if (whole) sequences.clear();
    terminal.imageShown = false;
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
            if (!placed) sequences.moveTo(column, row);
            placed = true;
            if (last == nullptr || last->foreground != cell.foreground || last->background != cell.background) {
                sequences.colours(cell.foreground, cell.background);
            }
            appendUtf8(out, cell.unicode);
            last = &cell;
        }
    }
    terminal.drawn = cells;
    terminal.drawnColumns = columns;
    terminal.drawnRows = rows;
}

// A new image over the last one; a screen cleared first when its size changed.
void drawImage(const TerminalImage& image, int columns, int rows, std::string& out) {
    Sequences sequences(out);
    bool whole = columns != terminal.drawnColumns || rows != terminal.drawnRows || !terminal.imageShown;
    if (whole) {
        sequences.clear();
    } else if (terminal.abilities.pixels == TerminalPixels::kitty) {
        out += kittyDeleteAll;
    }
    sequences.moveTo(image.place.x, image.place.y);
    out += image.bytes;
    terminal.imageShown = true;
    terminal.drawn.clear();
    terminal.drawnColumns = columns;
    terminal.drawnRows = rows;
}

void showPicture(const RgbImage& picture, const TerminalSize& size, std::string& out) {
    // A screen of one colour, as every picture starts, goes out as cells even where the
    // terminal takes images, which cost it far more.
    bool cells = terminal.abilities.pixels == TerminalPixels::characters ||
                 (terminal.abilities.colours != TerminalColours::none && pictureOfOneColour(picture));
    if (cells) {
        pictureCells(picture, terminal.abilities.colours, size.columns, size.rows, size.cellAspect(), terminal.cells);
        drawCells(terminal.cells, size.columns, size.rows, out);
    } else {
        pictureImage(picture, terminal.abilities.pixels, terminal.sequences, size.columns, size.rows,
                     size.cellWidth > 0 ? size.cellWidth : defaultCellWidth,
                     size.cellHeight > 0 ? size.cellHeight : defaultCellHeight, terminal.image);
        drawImage(terminal.image, size.columns, size.rows, out);
    }
}

void showTerminal(const Machine& m) {
    if (!terminal.active) return;
    if (terminal.outputFd >= 0 && !sendSome()) {
        terminal.behind = true;
        return;
    }
    TerminalSize size = terminalSize();
    std::string out;
    if (screenLayout(m).kind == ScreenKind::text) {
        int cursorColumn = 0, cursorRow = 0;
        textCells(m, size, terminal.cells, cursorColumn, cursorRow);
        drawCells(terminal.cells, size.columns, size.rows, out);
        Sequences sequences(out);
        // The cursor shows where the next character would go, as on the PC's text screen.
        bool onScreen = cursorColumn < size.columns && cursorRow < size.rows;
        if (onScreen) sequences.moveTo(cursorColumn, cursorRow);
        sequences.cursor(onScreen);
    } else {
        static const PcFont noFont;
        monitorPicture(m, noFont, terminal.picture);
        Sequences(out).cursor(false);
        showPicture(terminal.picture, size, out);
    }
    send(out);
}

void decodeInput(DisplayInput& input) {
    // A late answer to the query is no key.
    takeTerminalAnswers(terminal.pending, terminal.answers);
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
    if (terminal.outputFd >= 0) {
        // A key wait: the terminal shows everything, and the picture left out is drawn now.
        if (waitMs > 0) {
            sendAll();
        } else {
            sendSome();
        }
        if (terminal.behind && waitMs > 0) {
            terminal.behind = false;
            input.redraw = true;
        }
    }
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

const DisplayBackend terminalDisplay = {"terminal",      probeTerminal, openTerminal,          showTerminal,
                                        collectTerminal, closeTerminal, keepTerminalErrorText, terminalFrameUs};
