// The names a command-line argument stands for: the files that a pattern with '*' or '?'
// matches, found one at a time through DOS find-first and find-next, so that no list of
// them is ever kept, however many there are.
#include "../platform.h"

#include "dos.h"

namespace {

// The disk transfer area that find-first and find-next fill in; DOS keeps its place in the
// search in the reserved bytes, so it must stay untouched between the calls.
struct __attribute__((packed)) FindResult {
    uint8_t reserved[0x15];
    uint8_t attributes;
    uint16_t time;
    uint16_t date;
    uint32_t sizeBytes;
    char name[13];  // 1Eh: "NAME.EXT" and a NUL
};
static_assert(sizeof(FindResult) == 43, "DTA layout");

constexpr size_t longestPattern = 127;  // a command tail holds no longer word

FindResult found;
char pattern[longestPattern + 1];
size_t directoryLength = 0;  // the pattern's drive and directory, kept in front of each match
char match[longestPattern + sizeof found.name];

bool hasWildcard(const char* text) {
    for (; *text != '\0'; ++text)
        if (*text == '*' || *text == '?') return true;
    return false;
}

void setTransferArea() {
    DosRegisters r{};
    r.ax = DosFunction::setTransferArea << 8;
    r.dx = nearAddress(&found);
    dosCall(r);
}

const char* currentMatch() {
    size_t nameLength = strlen(found.name);
    memcpy(match, pattern, directoryLength);
    memcpy(match + directoryLength, found.name, nameLength + 1);
    return match;
}

}  // namespace

const char* platformFirstName(const char* argument) {
    pattern[0] = '\0';
    size_t length = strlen(argument);
    if (!hasWildcard(argument) || length > longestPattern) return argument;
    memcpy(pattern, argument, length + 1);
    directoryLength = 0;
    for (size_t i = 0; i < length; ++i)
        if (pattern[i] == '\\' || pattern[i] == '/' || pattern[i] == ':') directoryLength = i + 1;
    setTransferArea();
    DosRegisters r{};
    r.ax = DosFunction::findFirst << 8;
    r.cx = 0;  // ordinary files, read-only ones included
    r.dx = nearAddress(pattern);
    if (dosCall(r)) return currentMatch();
    // A pattern that matches nothing stays a name, which then cannot be opened.
    pattern[0] = '\0';
    return argument;
}

const char* platformNextName() {
    if (pattern[0] == '\0') return nullptr;
    setTransferArea();
    DosRegisters r{};
    r.ax = DosFunction::findNext << 8;
    if (dosCall(r)) return currentMatch();
    pattern[0] = '\0';
    return nullptr;
}
