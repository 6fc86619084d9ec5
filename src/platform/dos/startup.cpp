// The C++ side of program start and end: the heap, the argument vector from the command
// tail, the global constructors, main and the exit status.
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
void dosBreak() __attribute__((noreturn, used));
void breakHandler();
void criticalErrorHandler();
}

namespace {

constexpr uint8_t carriageReturn = 0x0D;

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

// Splits the command tail at blanks and tabs. The words stay as typed: the viewing loop
// expands a file-name pattern when it reaches it, one match at a time.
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
        append(vector, tail + start, i - start);
    }
}

void setVector(uint8_t interrupt, void (*handler)()) {
    DosRegisters r{};
    r.ax = static_cast<uint16_t>(DosFunction::setVector << 8 | interrupt);
    r.dx = nearAddress(reinterpret_cast<const void*>(handler));
    dosCall(r);
}

void (*endOfRun)() = nullptr;

}  // namespace

void platformCatchBreak(void (*endRun)()) { endOfRun = endRun; }

// Ctrl+Break ends the program at once. Before the viewing loop nothing has changed on the
// screen, and the run counts as refused; in the loop it ends as Escape after a picture does.
void dosBreak() {
    if (endOfRun == nullptr) exit(1);
    endOfRun();
    exit(0);
}

void dosStart(uint32_t segmentTop) {
    uint16_t heapStart = (nearAddress(_end) + 3) & ~3u;
    heapInitialise(heapStart, static_cast<uint16_t>(segmentTop - nearAddress(_stack_size)));
    setVector(breakInterrupt, &breakHandler);
    setVector(criticalErrorInterrupt, &criticalErrorHandler);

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
