// Like getopt, but a lone "-" is consumed, "--" is an ordinary letter, ':' and '#' are never
// letters, and a '#' in the option string turns digits into a numeric option.
#include "option_scanner.h"

#include "console.h"

ArgumentCount optionIndex = 0;
int16_t optionErrors = 1;
const char* optionCursor = nullptr;
const char* optionArgument = nullptr;

namespace {

const char emptyArgument[] = "";

const char* findLetter(const char* optionString, char c) {
    for (const char* p = optionString; *p != '\0'; ++p) {
        if (*p == c) return p;
    }
    return nullptr;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Starts the next argument; false when the options have ended.
bool startNextArgument(ArgumentCount argc, char** argv) {
    if (optionIndex == 0) optionIndex = 1;
    if (optionIndex >= argc) return false;
    const char* argument = argv[optionIndex];
    if (argument[0] != '-') return false;
    if (argument[1] == '\0') {
        ++optionIndex;
        return false;
    }
    optionCursor = argument + 1;
    ++optionIndex;
    return true;
}

int16_t takeArgument(ArgumentCount argc, char** argv, char c) {
    if (*optionCursor != '\0') {
        optionArgument = optionCursor;
        optionCursor = nullptr;
    } else if (optionIndex < argc) {
        optionArgument = argv[optionIndex];
        ++optionIndex;
    } else {
        optionArgument = emptyArgument;
    }
    return static_cast<unsigned char>(c);
}

}  // namespace

int16_t scanOption(ArgumentCount argc, char** argv, const char* optionString) {
    optionArgument = nullptr;
    if (optionIndex == 0) optionCursor = nullptr;
    if (optionCursor == nullptr || *optionCursor == '\0') {
        if (!startNextArgument(argc, argv)) return -1;
    }
    char c = *optionCursor++;
    const char* found = findLetter(optionString, c);
    if (found == nullptr && isDigit(c) && findLetter(optionString, '#') != nullptr) {
        --optionCursor;
        return takeArgument(argc, argv, '#');
    }
    if (found == nullptr || c == ':' || c == '#') {
        if (optionErrors != 0) writeErrorFormat("Unknown option - %c\n", c);
        return '?';
    }
    if (found[1] != ':') return static_cast<unsigned char>(c);
    return takeArgument(argc, argv, c);
}
