// What the terminal can show: the picture in its own pixels (sixel, or the kitty graphics
// protocol) or in character cells, and how many colours its characters take. Found as
// terminal image programs find it: the environment (TERM, COLORTERM, TERM_PROGRAM and the
// like) through libchafa's terminal database, and where that leaves the question open, the
// terminal's own answers to a query. GIFVIEW_TERMINAL can say it instead.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct ChafaTermInfo;

enum class TerminalPixels : uint8_t { characters, sixel, kitty };
enum class TerminalColours : uint8_t { none, sixteen, palette256, direct };

struct TerminalAbilities {
    TerminalPixels pixels = TerminalPixels::characters;
    TerminalColours colours = TerminalColours::direct;
};

// GIFVIEW_TERMINAL: `detect` when unset.
enum class TerminalChoice : uint8_t { detect, sixel, kitty, truecolor, colours256, colours16, ascii };
// The choice of a name (sixel, kitty, truecolor, 256, 16, ascii); false for any other.
bool terminalChoiceOfName(const std::string& name, TerminalChoice& choice);
std::string terminalChoiceNames();

// What the terminal said to the query.
struct TerminalAnswers {
    bool answered = false;  // its device attributes came, so everything it would say has come
    bool sixel = false;     // they include sixel graphics
    bool kitty = false;     // it took the kitty graphics query
    int cellWidth = 0;      // the pixels of a character cell, when it told them
    int cellHeight = 0;
};

// `environment` is a null-terminated array of NAME=value strings, as `environ`.
// Whether the environment leaves open what the terminal can do, so that it is to be asked.
bool terminalQueryWanted(TerminalChoice choice, char** environment);
// Whether the program runs inside a terminal multiplexer (tmux, GNU screen, zellij), which
// answers the device attributes itself but takes an application program command, the kitty
// query, for a title of its own that stays after the run.
bool behindMultiplexer(char** environment);
TerminalAbilities terminalAbilities(TerminalChoice choice, char** environment, const TerminalAnswers& answers);

// The query: the kitty graphics protocol's test image when `abilities`, the cell size in
// pixels when `cellSize`, and the primary device attributes last, which every terminal from
// the VT100 on answers, so that its answer ends the wait.
std::string terminalQuery(bool abilities, bool cellSize);
// One complete control sequence or string from the terminal: true when it answers the query,
// now taken into `answers`.
bool takeTerminalAnswer(const uint8_t* sequence, size_t length, TerminalAnswers& answers);
// Whether cells of this size in pixels, in a window of this many of them, can be a real
// terminal's: the window fits on the largest screen made. A size told that cannot is ignored.
bool plausibleCellSize(int cellWidth, int cellHeight, int columns, int rows);

// The terminal's control sequences from libchafa's database, completed with those of the
// abilities chosen (a terminal said to take sixels by GIFVIEW_TERMINAL is sent sixels). The
// caller owns the reference.
ChafaTermInfo* terminalSequences(char** environment, const TerminalAbilities& abilities);
