// REDIR2 [/W] [/K] [/Bn] [/Rn] [/En] [/Fn] [/V] [/Mkb] [/Ln] [/P] FILE PROGRAM [ARGUMENTS]: runs PROGRAM with its standard error
// stream written to FILE, which the DOS command line cannot do, and ends with the program's
// exit status. The arguments are handed over exactly as typed, so that wildcards reach the
// program unexpanded. Standard input is inherited: "REDIR2 E.TXT GIFVIEW.COM A.GIF < KEYS.TXT".
//   /W    announce every key wait of the program with a file W0001.FLG, W0002.FLG, ...
//   /K    count the key waits; after the run, K.TXT holds the count in four digits
//   /Bn   do what DOS does on Ctrl+Break at the program's n-th key wait: call interrupt 23h
//   /Rn   the same at its n-th read of a file
//   /En   do what DOS does when a disk fails at its n-th read of a file: call interrupt 24h
//         (the parent's handlers, which the program inherits, let a break go on and answer
//         Abort to a disk error, as a user at DOS's own prompt may)
//   /Fn   from its n-th write to standard output on, write nothing, as DOS does when the disk
//         of a redirected output is full
//   /V    answer 4F00h with all 512 bytes of the block written, as VBE 2.0 BIOSes may; after
//         the run, V.TXT says "calls N uncleared M": M of the N blocks did not come all zeros
//   /Mkb  leave the program only about kb kilobytes of memory.
//   /Ln   leave exactly n paragraphs (16 bytes each) free, as MEM would show them: the
//         program's copy of the environment and the program itself come from them.
//   /P    paint the memory the program is loaded into; after the run, P.TXT says "untouched N
//         from M": the longest run of its 64 KB segment that the program never wrote, which
//         lies between the heap's highest point and the stack's lowest, and where it starts.
#include <stddef.h>
#include <stdint.h>

#include "../../src/platform/vga_registers.h"
#include "../../src/platform/dos/dos.h"
#include "../../src/platform/platform.h"
#include "standard_output.h"

namespace {

struct __attribute__((packed)) ExecParameters {
    uint16_t environmentSegment;  // 0: a copy of ours
    FarPointer commandTail;
    FarPointer firstControlBlock;
    FarPointer secondControlBlock;
};

extern "C" void keywaitHook();
extern "C" FarPointer previousDosHandler;
extern "C" uint8_t announceKeyWaits;
extern "C" char flagName[];
extern "C" void faultHook();
extern "C" void ignoreBreak();
extern "C" void abortOnCriticalError();
extern "C" FarPointer previousFaultHandler;
extern "C" uint16_t breakAtWait;
extern "C" uint16_t breakAtRead;
extern "C" uint16_t failAtRead;
extern "C" uint16_t fullAtWrite;
extern "C" void videoHook();
extern "C" FarPointer previousVideoHandler;
extern "C" uint16_t controllerCalls;
extern "C" uint16_t unclearedBlocks;

char childTail[128];
char programPath[128];
char errorPath[128];
ExecParameters parameters;
uint32_t savedStackPointer;

// Copies the next blank-separated word of the command tail; returns the position after it.
size_t takeWord(const char* tail, size_t length, size_t at, char* word) {
    while (at < length && (tail[at] == ' ' || tail[at] == '\t')) ++at;
    size_t n = 0;
    while (at < length && tail[at] != ' ' && tail[at] != '\t' && tail[at] != '\r') word[n++] = tail[at++];
    word[n] = 0;
    return at;
}

// DOS before 3.3 kept no registers across EXEC, so the stack is saved in memory and SS, DS
// and ES are set again from CS, which DOS does return to.
bool execute() {
    uint16_t ax = DosFunction::execute << 8;
    uint16_t bx = nearAddress(&parameters);
    uint16_t dx = nearAddress(programPath);
    bool carry;
    asm volatile("pushl %%ebp\n\t"
                 "movl %%esp, %%cs:%[saved]\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%bx\n\t"
                 "movw %%bx, %%ss\n\t"
                 "movl %%cs:%[saved], %%esp\n\t"
                 "movw %%bx, %%ds\n\t"
                 "movw %%bx, %%es\n\t"
                 "popl %%ebp\n\t"
                 "cld"
                 : "+a"(ax), "+b"(bx), "+d"(dx), "=@ccc"(carry)
                 : [saved] "m"(savedStackPointer)
                 : "ecx", "esi", "edi", "memory");
    return !carry;
}

FarPointer vector(uint8_t interrupt) {
    uint16_t segment, offset;
    asm volatile("int $0x21\n\t"
                 "movw %%es, %0\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "=r"(segment), "=b"(offset)
                 : "a"(0x3500 | interrupt)
                 : "memory");
    return FarPointer{offset, segment};
}

void setVector(uint8_t interrupt, FarPointer handler) {
    asm volatile("pushw %%ds\n\t"
                 "movw %w1, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(0x2500 | interrupt), "r"(handler.segment), "d"(handler.offset)
                 : "memory");
}

FarPointer ours(void (*handler)()) {
    return FarPointer{nearAddress(reinterpret_cast<const void*>(handler)), codeSegment()};
}

char* putNumber(char* at, uint16_t value) {
    char digits[6];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *at++ = digits[--n];
    return at;
}

void writeReport(const char* name, const char* text, size_t length) {
    DosRegisters r{};
    r.ax = DosFunction::createFile << 8;
    r.dx = nearAddress(name);
    if (!dosCall(r)) return;
    uint16_t file = r.ax;
    r = DosRegisters{};
    r.ax = DosFunction::writeFile << 8;
    r.bx = file;
    r.cx = static_cast<uint16_t>(length);
    r.dx = nearAddress(text);
    dosCall(r);
    r = DosRegisters{};
    r.ax = DosFunction::closeFile << 8;
    r.bx = file;
    dosCall(r);
}

void writeVideoReport() {
    char text[40] = "calls ";
    char* at = putNumber(text + 6, controllerCalls);
    const char* middle = " uncleared ";
    while (*middle) *at++ = *middle++;
    at = putNumber(at, unclearedBlocks);
    *at++ = '\r';
    *at++ = '\n';
    writeReport("V.TXT", text, at - text);
}

// The hook counts in the digits of its flag file's name.
void writeKeyWaitReport() {
    char text[6] = {flagName[1], flagName[2], flagName[3], flagName[4], '\r', '\n'};
    writeReport("K.TXT", text, sizeof text);
}

// Takes all free memory but keepParagraphs; gives the block's segment, or 0.
uint16_t holdMemoryBut(uint16_t keepParagraphs) {
    DosRegisters r{};
    r.ax = 0x4800;
    r.bx = 0xFFFF;
    dosCall(r);
    // The block held takes a paragraph more for DOS's header of the free block after it.
    if (r.bx <= keepParagraphs + 1) return 0;
    r.bx -= keepParagraphs + 1;
    r.ax = 0x4800;
    return dosCall(r) ? r.ax : 0;
}

void releaseMemory(uint16_t segment) {
    asm volatile("movw %w1, %%es\n\t"
                 "int $0x21\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 :
                 : "a"(0x4900), "r"(segment)
                 : "memory", "cc");
}

constexpr uint8_t paint = 0xA5;
constexpr uint16_t halfSegment = 0x8000;

// Paints the largest free block, where DOS is to load the program, and gives its segment (0
// when there is none); the block is given back at once.
uint16_t paintLargestBlock() {
    DosRegisters r{};
    r.ax = 0x4800;
    r.bx = 0xFFFF;
    dosCall(r);
    uint16_t paragraphs = r.bx;
    r.ax = 0x4800;
    if (paragraphs < 0x1000 || !dosCall(r)) return 0;
    uint16_t segment = r.ax;
    farFill(FarPointer{0, segment}, paint, halfSegment);
    farFill(FarPointer{halfSegment, segment}, paint, halfSegment);
    releaseMemory(segment);
    return segment;
}

void writePaintReport(uint16_t segment) {
    uint16_t longest = 0, longestFrom = 0, run = 0;
    for (uint32_t offset = 0x100; offset <= 0xFFFF; ++offset) {
        run = farReadByte(FarPointer{static_cast<uint16_t>(offset), segment}) == paint ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            longestFrom = static_cast<uint16_t>(offset + 1 - run);
        }
    }
    char text[40] = "untouched ";
    char* at = putNumber(text + 10, longest);
    const char* middle = " from ";
    while (*middle) *at++ = *middle++;
    at = putNumber(at, longestFrom);
    *at++ = '\r';
    *at++ = '\n';
    writeReport("P.TXT", text, at - text);
}

bool redirectError(uint16_t handle) {
    DosRegisters r{};
    r.ax = DosFunction::forceDuplicate << 8;
    r.bx = handle;
    r.cx = standardError;
    return dosCall(r);
}

}  // namespace

int main(int, char**) {
    const char* tail = programSegmentPrefix.commandTail;
    size_t length = programSegmentPrefix.commandTailLength;
    bool countKeyWaits = false;
    bool answerWholeBlocks = false;
    bool paintMemory = false;
    uint16_t keepParagraphs = 0;
    size_t at = takeWord(tail, length, 0, errorPath);
    while (errorPath[0] == '/') {
        if (errorPath[1] == 'W' || errorPath[1] == 'w') {
            countKeyWaits = true;
            announceKeyWaits = 1;
        }
        if (errorPath[1] == 'K' || errorPath[1] == 'k') countKeyWaits = true;
        if (errorPath[1] == 'V' || errorPath[1] == 'v') answerWholeBlocks = true;
        if (errorPath[1] == 'P' || errorPath[1] == 'p') paintMemory = true;
        uint16_t number = 0;
        for (const char* d = errorPath + 2; *d >= '0' && *d <= '9'; ++d) number = number * 10 + (*d - '0');
        if (errorPath[1] == 'M' || errorPath[1] == 'm') keepParagraphs = number * 64;
        if (errorPath[1] == 'L' || errorPath[1] == 'l') keepParagraphs = number;
        if (errorPath[1] == 'B' || errorPath[1] == 'b') breakAtWait = number;
        if (errorPath[1] == 'R' || errorPath[1] == 'r') breakAtRead = number;
        if (errorPath[1] == 'E' || errorPath[1] == 'e') failAtRead = number;
        if (errorPath[1] == 'F' || errorPath[1] == 'f') fullAtWrite = number;
        at = takeWord(tail, length, at, errorPath);
    }
    at = takeWord(tail, length, at, programPath);
    if (!errorPath[0] || !programPath[0]) {
        say("usage: REDIR2 [/W] [/K] [/Bn] [/Rn] [/En] [/Fn] [/V] [/Mkb] [/Ln] [/P] FILE PROGRAM [ARGUMENTS]\r\n");
        return 255;
    }
    size_t rest = length > at ? length - at : 0;
    childTail[0] = static_cast<char>(rest);
    memcpy(childTail + 1, tail + at, rest);
    childTail[1 + rest] = '\r';

    DosRegisters r{};
    r.ax = DosFunction::createFile << 8;
    r.dx = nearAddress(errorPath);
    if (!dosCall(r)) {
        say("REDIR2: cannot create the error file\r\n");
        return 255;
    }
    uint16_t file = r.ax;
    r = DosRegisters{};
    r.ax = DosFunction::duplicateHandle << 8;
    r.bx = standardError;
    dosCall(r);
    uint16_t savedError = r.ax;
    redirectError(file);
    r = DosRegisters{};
    r.ax = DosFunction::closeFile << 8;
    r.bx = file;
    dosCall(r);

    uint16_t segment = codeSegment();
    parameters.environmentSegment = 0;
    parameters.commandTail = FarPointer{nearAddress(childTail), segment};
    parameters.firstControlBlock = FarPointer{0x5C, segment};
    parameters.secondControlBlock = FarPointer{0x6C, segment};
    uint16_t heldMemory = keepParagraphs ? holdMemoryBut(keepParagraphs) : 0;
    if (countKeyWaits) {
        previousDosHandler = vector(dosInterrupt);
        setVector(dosInterrupt, ours(&keywaitHook));
    }
    bool faults = breakAtWait != 0 || breakAtRead != 0 || failAtRead != 0 || fullAtWrite != 0;
    FarPointer breakVector = vector(breakInterrupt);
    FarPointer criticalErrorVector = vector(criticalErrorInterrupt);
    if (faults) {
        setVector(breakInterrupt, ours(&ignoreBreak));
        setVector(criticalErrorInterrupt, ours(&abortOnCriticalError));
        previousFaultHandler = vector(dosInterrupt);
        setVector(dosInterrupt, ours(&faultHook));
    }
    if (answerWholeBlocks) {
        previousVideoHandler = vector(VideoBios::interrupt);
        setVector(VideoBios::interrupt, ours(&videoHook));
    }
    uint16_t paintedSegment = paintMemory ? paintLargestBlock() : 0;
    bool started = execute();
    if (paintedSegment) writePaintReport(paintedSegment);
    if (answerWholeBlocks) {
        setVector(VideoBios::interrupt, previousVideoHandler);
        writeVideoReport();
    }
    if (faults) {
        setVector(dosInterrupt, previousFaultHandler);
        setVector(breakInterrupt, breakVector);
        setVector(criticalErrorInterrupt, criticalErrorVector);
    }
    if (countKeyWaits) {
        setVector(dosInterrupt, previousDosHandler);
        writeKeyWaitReport();
    }
    if (heldMemory) releaseMemory(heldMemory);

    redirectError(savedError);
    r = DosRegisters{};
    r.ax = DosFunction::closeFile << 8;
    r.bx = savedError;
    dosCall(r);

    if (!started) {
        say("REDIR2: cannot run the program\r\n");
        return 255;
    }
    r = DosRegisters{};
    r.ax = DosFunction::childStatus << 8;
    dosCall(r);
    return r.ax & 0xFF;
}
