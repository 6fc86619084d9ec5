// REDIR2 FILE PROGRAM [ARGUMENTS]: runs PROGRAM with its standard error stream written to
// FILE, which the DOS command line cannot do, and ends with the program's exit status. The
// arguments are handed over exactly as typed, so that wildcards reach the program unexpanded.
// Standard input is inherited: "REDIR2 ERR.TXT GIFVIEW.COM A.GIF < KEYS.TXT" gives the keys.
#include <stddef.h>
#include <stdint.h>

#include "../../src/platform/dos/dos.h"
#include "../../src/platform/platform.h"

namespace {

struct __attribute__((packed)) ExecParameters {
    uint16_t environmentSegment;  // 0: a copy of ours
    FarPointer commandTail;
    FarPointer firstControlBlock;
    FarPointer secondControlBlock;
};

char childTail[128];
char programPath[128];
char errorPath[128];
ExecParameters parameters;
uint32_t savedStackPointer;

void say(const char* text) {
    DosRegisters r{};
    r.ax = DosFunction::writeFile << 8;
    r.bx = standardOutput;
    r.cx = static_cast<uint16_t>(strlen(text));
    r.dx = nearAddress(text);
    dosCall(r);
}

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
    size_t at = takeWord(tail, length, 0, errorPath);
    at = takeWord(tail, length, at, programPath);
    if (!errorPath[0] || !programPath[0]) {
        say("usage: REDIR2 FILE PROGRAM [ARGUMENTS]\r\n");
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
    bool started = execute();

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
