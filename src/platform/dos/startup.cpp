// The C++ side of program start and end: the heap, the argument vector from the command
// tail, the global constructors, main and the exit status.
#include <stddef.h>
#include <stdint.h>

#include "../platform.h"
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
// As the start-up code says it when the segment holds no stack.
const char notEnoughMemory[] = "Not enough memory\n";

// The program's path and the command tail's words, each a copy ended by NUL, and the vector
// of pointers to them, ended by a null item, in one block of the heap, sized to fit: no word
// is ever left out. A heap too small even for that ends the run before anything is shown.
struct ArgumentVector {
    char** items = nullptr;
    int16_t count = 0;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The program's full path follows the environment strings (DOS 3.0 and later): after the
// empty string that ends them come a word count, usually 1, and the path.
size_t readProgramPath(char* path, size_t size) {
    uint16_t environment = programSegmentPrefix.environmentSegment;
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
            for (char c; length < size && (c = peekFar(environment, offset + length));)
                path[length++] = c;
        }
    }
    return length;
}

// The command tail up to its carriage return.
size_t readCommandTail(char* tail, size_t size) {
    size_t length = programSegmentPrefix.commandTailLength;
    if (length > sizeof programSegmentPrefix.commandTail)
        length = sizeof programSegmentPrefix.commandTail;
    if (length > size) length = size;
    size_t end = 0;
    while (end < length && programSegmentPrefix.commandTail[end] != carriageReturn) {
        tail[end] = programSegmentPrefix.commandTail[end];
        ++end;
    }
    return end;
}

int16_t countWords(const char* tail, size_t length) {
    int16_t words = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!isBlank(tail[i]) && (i == 0 || isBlank(tail[i - 1]))) ++words;
    }
    return words;
}

// Splits the command tail at blanks and tabs. The words stay as typed: the viewing loop
// expands a file-name pattern when it reaches it, one match at a time.
bool makeArguments(ArgumentVector& vector) {
    char path[128];
    char tail[128];
    size_t pathLength = readProgramPath(path, sizeof path);
    size_t tailLength = readCommandTail(tail, sizeof tail);
    int16_t words = countWords(tail, tailLength);
    size_t itemBytes = (static_cast<size_t>(words) + 2) * sizeof(char*);
    char* block = static_cast<char*>(malloc(itemBytes + pathLength + 1 + tailLength + 1));
    if (block == nullptr) return false;
    vector.items = reinterpret_cast<char**>(block);
    char* text = block + itemBytes;
    memcpy(text, path, pathLength);
    text[pathLength] = 0;
    vector.items[vector.count++] = text;
    text += pathLength + 1;
    memcpy(text, tail, tailLength);
    text[tailLength] = 0;
    for (size_t i = 0; i < tailLength; ++i) {
        if (isBlank(text[i])) {
            text[i] = 0;
        } else if (i == 0 || text[i - 1] == 0) {
            vector.items[vector.count++] = text + i;
        }
    }
    vector.items[vector.count] = nullptr;
    return true;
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
    if (!makeArguments(arguments)) {
        platformWriteError(notEnoughMemory, sizeof notEnoughMemory - 1);
        exit(1);
    }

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
