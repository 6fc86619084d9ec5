// The terminal's abilities from its environment and its answers.
#include "terminal_abilities.h"

#include <string.h>

#include "chafa_library.h"

namespace {

constexpr uint8_t esc = 0x1B;

struct ChoiceName {
    const char* name;
    TerminalChoice choice;
};

constexpr ChoiceName choiceNames[] = {
    {"sixel", TerminalChoice::sixel},           {"kitty", TerminalChoice::kitty},
    {"truecolor", TerminalChoice::truecolor},   {"256", TerminalChoice::colours256},
    {"16", TerminalChoice::colours16},          {"ascii", TerminalChoice::ascii},
};

// The kitty graphics protocol's test: a one-pixel image, only queried (a=q), never shown.
// A terminal that knows the protocol answers with the same id; others ignore the string.
constexpr char kittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char kittyAnswerId[] = "Gi=31;";
constexpr char cellSizeQuery[] = "\x1b[16t";   // answered as ESC [ 6 ; height ; width t
constexpr char attributesQuery[] = "\x1b[c";   // answered as ESC [ ? 62 ; 4 ; ... c
constexpr int sixelAttribute = 4;
// No screen is larger than 8K UHD, 7680 x 4320, either way up.
constexpr int largestScreenSide = 7680;
constexpr int largestScreenShortSide = 4320;
constexpr int cellSizeReport = 6;

const char* lookUp(char** environment, const char* name) {
    size_t length = strlen(name);
    for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        if (strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
    }
    return "";
}

bool endsWith(const std::string& text, const char* end) {
    size_t length = strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// Terminals that cannot place the cursor or show any colour.
bool plainTerminal(const std::string& term) { return term.empty() || term == "dumb"; }

ChafaTermInfo* detectedSequences(char** environment) {
    return chafa().term_db_detect(chafa().term_db_get_default(), environment);
}

TerminalAbilities fromEnvironment(char** environment) {
    TerminalAbilities found;
    std::string term = lookUp(environment, "TERM");
    if (plainTerminal(term)) {
        found.colours = TerminalColours::none;
        return found;
    }
    ChafaTermInfo* info = detectedSequences(environment);
    if (chafa().term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
        found.pixels = TerminalPixels::kitty;
    } else if (chafa().term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
        found.pixels = TerminalPixels::sixel;
    }
    std::string colourTerm = lookUp(environment, "COLORTERM");
    // COLORTERM is the common way of saying "24-bit colour"; the Linux console, which may
    // inherit it, shows 16 colours whatever it is told.
    bool saysDirect = (colourTerm == "truecolor" || colourTerm == "24bit") && term != "linux";
    if (saysDirect || chafa().term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT)) {
        found.colours = TerminalColours::direct;
    } else if (endsWith(term, "-16color") || endsWith(term, "-8color") || endsWith(term, "-color")) {
        found.colours = TerminalColours::sixteen;
    } else if (chafa().term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_256)) {
        found.colours = TerminalColours::palette256;
    } else if (chafa().term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_16)) {
        found.colours = TerminalColours::sixteen;
    } else {
        found.colours = TerminalColours::none;
    }
    chafa().term_info_unref(info);
    return found;
}

std::vector<int> numbersOf(const std::string& text) {
    std::vector<int> numbers(1, 0);
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

// One control sequence: true when it is an answer to the query, now taken in.
bool controlAnswer(const std::string& sequence, TerminalAnswers& answers) {
    char final = sequence.back();
    std::string parameters = sequence.substr(2, sequence.size() - 3);
    if (final == 'c' && !parameters.empty() && parameters[0] == '?') {
        answers.answered = true;
        for (int attribute : numbersOf(parameters.substr(1))) {
            if (attribute == sixelAttribute) answers.sixel = true;
        }
        return true;
    }
    std::vector<int> numbers = numbersOf(parameters);
    if (final == 't' && numbers.size() == 3 && numbers[0] == cellSizeReport) {
        answers.cellHeight = numbers[1];
        answers.cellWidth = numbers[2];
        return true;
    }
    return false;
}

}  // namespace

bool terminalChoiceOfName(const std::string& name, TerminalChoice& choice) {
    for (const ChoiceName& c : choiceNames) {
        if (name == c.name) {
            choice = c.choice;
            return true;
        }
    }
    return false;
}

std::string terminalChoiceNames() {
    std::string names;
    for (const ChoiceName& c : choiceNames) names += std::string(names.empty() ? "" : ", ") + c.name;
    return names;
}

bool terminalQueryWanted(TerminalChoice choice, char** environment) {
    if (choice != TerminalChoice::detect) return false;
    std::string term = lookUp(environment, "TERM");
    // The Linux console shows neither sixels nor kitty images, and would print the query.
    if (plainTerminal(term) || term == "linux") return false;
    return fromEnvironment(environment).pixels != TerminalPixels::kitty;
}

bool behindMultiplexer(char** environment) {
    std::string term = lookUp(environment, "TERM");
    for (const char* name : {"TMUX", "STY", "ZELLIJ"}) {
        if (lookUp(environment, name)[0] != '\0') return true;
    }
    return term.compare(0, 6, "screen") == 0 || term.compare(0, 4, "tmux") == 0;
}

TerminalAbilities terminalAbilities(TerminalChoice choice, char** environment, const TerminalAnswers& answers) {
    TerminalAbilities found = fromEnvironment(environment);
    switch (choice) {
        case TerminalChoice::detect:
            if (answers.answered) {
                found.pixels = answers.kitty   ? TerminalPixels::kitty
                               : answers.sixel ? TerminalPixels::sixel
                                               : TerminalPixels::characters;
            }
            return found;
        case TerminalChoice::sixel:
            found.pixels = TerminalPixels::sixel;
            return found;
        case TerminalChoice::kitty:
            found.pixels = TerminalPixels::kitty;
            return found;
        case TerminalChoice::truecolor:
            return {TerminalPixels::characters, TerminalColours::direct};
        case TerminalChoice::colours256:
            return {TerminalPixels::characters, TerminalColours::palette256};
        case TerminalChoice::colours16:
            return {TerminalPixels::characters, TerminalColours::sixteen};
        case TerminalChoice::ascii:
            return {TerminalPixels::characters, TerminalColours::none};
    }
    return found;
}

std::string terminalQuery(bool abilities, bool cellSize) {
    std::string query;
    if (abilities) query += kittyQuery;
    if (cellSize) query += cellSizeQuery;
    return query + attributesQuery;
}

bool takeTerminalAnswer(const uint8_t* sequence, size_t length, TerminalAnswers& answers) {
    if (length < 3 || sequence[0] != esc) return false;
    std::string text(sequence, sequence + length);
    if (sequence[1] == '_') {
        // An application program command: only a terminal's answer comes as one.
        if (text.compare(2, strlen(kittyAnswerId), kittyAnswerId) == 0) {
            answers.kitty = text.compare(2 + strlen(kittyAnswerId), 2, "OK") == 0;
        }
        return true;
    }
    return sequence[1] == '[' && sequence[length - 1] >= 0x40 && controlAnswer(text, answers);
}

bool plausibleCellSize(int cellWidth, int cellHeight, int columns, int rows) {
    if (cellWidth <= 0 || cellHeight <= 0 || columns <= 0 || rows <= 0) return false;
    int64_t width = static_cast<int64_t>(cellWidth) * columns;
    int64_t height = static_cast<int64_t>(cellHeight) * rows;
    return width <= largestScreenSide && height <= largestScreenSide &&
           width * height <= static_cast<int64_t>(largestScreenSide) * largestScreenShortSide;
}

ChafaTermInfo* terminalSequences(char** environment, const TerminalAbilities& abilities) {
    ChafaTermInfo* info = detectedSequences(environment);
    const char* complete[] = {"TERM=xterm-256color", nullptr, nullptr};
    if (abilities.pixels == TerminalPixels::sixel) complete[1] = "TERM=foot";
    if (abilities.pixels == TerminalPixels::kitty) complete[1] = "TERM=xterm-kitty";
    for (const char* term : complete) {
        if (term == nullptr) continue;
        char* known[] = {const_cast<char*>(term), nullptr};
        ChafaTermInfo* source = detectedSequences(known);
        chafa().term_info_supplement(info, source);
        chafa().term_info_unref(source);
    }
    return info;
}
