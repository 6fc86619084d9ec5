// The C++ side of program start and end: the heap, the argument vector from the command
// tail (with file-name wildcards expanded), the global constructors, main and the exit status.
#include <stddef.h>
#include <stdint.h>

#include "dos.h"
#include "include/stdlib.h"
#include "include/string.h"

int main(int argc, char** argv);

extern "C" {
extern char _end[];
// An absolute symbol of the linker script: its address is the stack's size in bytes.
extern char _stack_size[];
typedef void (*Constructor)();
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];
void dosStart(uint32_t segmentTop) __attribute__((noreturn, used));
}

namespace {

constexpr uint8_t carriageReturn = 0x0D;

// The disk transfer area that find-first and find-next fill in.
struct __attribute__((packed)) FindResult {
    uint8_t reserved[0x15];
    uint8_t attributes;
    uint16_t time;
    uint16_t date;
    uint32_t sizeBytes;
    char name[13];  // 1Eh: "NAME.EXT" and a NUL
};
static_assert(sizeof(FindResult) == 43, "DTA layout");

struct ArgumentVector {
    char** items = nullptr;
    int count = 0;
    int capacity = 0;
};

// Appends a copy of text (length bytes) to the vector; an item of null ends the vector.
// Running out of memory here drops the argument, which the viewer then never sees.
void append(ArgumentVector& vector, const char* text, size_t length) {
    if (vector.count + 1 >= vector.capacity) {
        int capacity = vector.capacity ? vector.capacity * 2 : 16;
        void* grown = realloc(vector.items, capacity * sizeof(char*));
        if (!grown) return;
        vector.items = static_cast<char**>(grown);
        vector.capacity = capacity;
    }
    char* copy = static_cast<char*>(malloc(length + 1));
    if (!copy) return;
    memcpy(copy, text, length);
    copy[length] = 0;
    vector.items[vector.count++] = copy;
    vector.items[vector.count] = nullptr;
}

// The program's full path follows the environment strings (DOS 3.0 and later): after the
// empty string that ends them come a word count, usually 1, and the path.
void appendProgramPath(ArgumentVector& vector) {
    uint16_t environment = programSegmentPrefix.environmentSegment;
    char path[128];
    size_t length = 0;
    if (environment != 0) {
        uint16_t offset = 0;
        while (offset < 0x7FFF && (peekFar(environment, offset) != 0 ||
                                   peekFar(environment, offset + 1) != 0))
            ++offset;
        offset += 2;
        uint16_t strings = peekFar(environment, offset) | peekFar(environment, offset + 1) << 8;
        offset += 2;
        if (strings != 0) {
            for (char c; length < sizeof path && (c = peekFar(environment, offset + length));)
                path[length++] = c;
        }
    }
    append(vector, path, length);
}

bool hasWildcard(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '*' || text[i] == '?') return true;
    return false;
}

// Replaces a file-name pattern by the names that match it, in the order DOS finds them, each
// with the pattern's drive and directory in front. A pattern that matches nothing stays.
void appendMatches(ArgumentVector& vector, const char* pattern, size_t length) {
    char name[128 + 13];
    if (length >= 128) {
        append(vector, pattern, length);
        return;
    }
    memcpy(name, pattern, length);
    name[length] = 0;
    size_t directoryLength = 0;
    for (size_t i = 0; i < length; ++i)
        if (pattern[i] == '\\' || pattern[i] == '/' || pattern[i] == ':') directoryLength = i + 1;

    FindResult found;
    DosRegisters r{};
    r.ax = DosFunction::setTransferArea << 8;
    r.dx = nearAddress(&found);
    dosCall(r);

    bool any = false;
    r = DosRegisters{};
    r.ax = DosFunction::findFirst << 8;
    r.cx = 0;  // ordinary files, read-only ones included
    r.dx = nearAddress(name);
    while (dosCall(r)) {
        size_t nameLength = strlen(found.name);
        char match[128 + 13];
        memcpy(match, pattern, directoryLength);
        memcpy(match + directoryLength, found.name, nameLength);
        append(vector, match, directoryLength + nameLength);
        any = true;
        r = DosRegisters{};
        r.ax = DosFunction::findNext << 8;
    }
    if (!any) append(vector, pattern, length);
}

// Splits the command tail at blanks and tabs. Options (words starting with '-') are kept as
// they are; other words with '*' or '?' are expanded.
void appendCommandTail(ArgumentVector& vector) {
    char tail[128];
    size_t length = programSegmentPrefix.commandTailLength;
    if (length > sizeof programSegmentPrefix.commandTail)
        length = sizeof programSegmentPrefix.commandTail;
    memcpy(tail, programSegmentPrefix.commandTail, length);

    size_t i = 0;
    while (i < length && tail[i] != carriageReturn) {
        if (tail[i] == ' ' || tail[i] == '\t') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < length && tail[i] != ' ' && tail[i] != '\t' && tail[i] != carriageReturn) ++i;
        const char* word = tail + start;
        size_t wordLength = i - start;
        if (word[0] != '-' && hasWildcard(word, wordLength))
            appendMatches(vector, word, wordLength);
        else
            append(vector, word, wordLength);
    }
}

}  // namespace

void dosStart(uint32_t segmentTop) {
    uint16_t heapStart = (nearAddress(_end) + 3) & ~3u;
    heapInitialise(heapStart, static_cast<uint16_t>(segmentTop - nearAddress(_stack_size)));

    ArgumentVector arguments;
    appendProgramPath(arguments);
    appendCommandTail(arguments);

    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();

    exit(main(arguments.count, arguments.items));
}

extern "C" void exit(int status) {
    DosRegisters r{};
    r.ax = DosFunction::terminate << 8 | static_cast<uint8_t>(status);
    dosCall(r);
    __builtin_unreachable();
}

// The C++ runtime's hooks. Objects with static storage are never destroyed: the program ends
// through DOS, which takes all its memory back.
extern "C" {
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void __cxa_pure_virtual() { exit(255); }
}
