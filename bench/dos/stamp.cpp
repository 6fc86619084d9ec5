// STAMP.COM: writes the emulated time to a file, for timing programs from a batch file.
//
//   STAMP /I          set timer 0 to mode 2 (rate generator) with its usual period, so that
//                     its count can be read unambiguously; do this once before timing
//   STAMP FILE LABEL  append "LABEL TICKS COUNT" to FILE: the BIOS tick count at 0040:006C
//                     and the counts of timer 0 gone by since that tick (1,193,182 a second,
//                     65,536 a tick)
#include <stddef.h>
#include <stdint.h>

#include "../../src/platform/dos/dos.h"
#include "../../src/platform/platform.h"

namespace {

uint32_t biosTicks() {
    uint32_t ticks;
    asm volatile("pushw %%es\n\t"
                 "movw $0x40, %%ax\n\t"
                 "movw %%ax, %%es\n\t"
                 "movl %%es:0x6C, %0\n\t"
                 "popw %%es"
                 : "=r"(ticks)
                 :
                 : "ax", "memory");
    return ticks;
}

uint16_t timerCount() {
    uint8_t low, high;
    asm volatile("movb $0x00, %%al\n\t"
                 "outb %%al, $0x43\n\t"
                 "inb $0x40, %%al\n\t"
                 "movb %%al, %0\n\t"
                 "inb $0x40, %%al\n\t"
                 "movb %%al, %1"
                 : "=q"(low), "=q"(high)
                 :
                 : "ax");
    return static_cast<uint16_t>(low | high << 8);
}

void setRateGenerator() {
    asm volatile("cli\n\t"
                 "movb $0x34, %%al\n\t"
                 "outb %%al, $0x43\n\t"
                 "xorb %%al, %%al\n\t"
                 "outb %%al, $0x40\n\t"
                 "outb %%al, $0x40\n\t"
                 "sti"
                 :
                 :
                 : "ax");
}

// Reads the tick count on both sides of the timer's count, until no tick fell in between.
void now(uint32_t& ticks, uint32_t& counts) {
    for (;;) {
        uint32_t before = biosTicks();
        uint16_t count = timerCount();
        uint32_t after = biosTicks();
        if (before != after) continue;
        ticks = before;
        counts = 65536u - (count == 0 ? 65536u : count);
        return;
    }
}

char* putNumber(char* at, uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *at++ = digits[--n];
    return at;
}

size_t takeWord(const char* tail, size_t length, size_t at, char* word, size_t room) {
    while (at < length && (tail[at] == ' ' || tail[at] == '\t')) ++at;
    size_t n = 0;
    while (at < length && tail[at] != ' ' && tail[at] != '\t' && tail[at] != '\r') {
        if (n + 1 < room) word[n++] = tail[at];
        ++at;
    }
    word[n] = 0;
    return at;
}

int16_t openForAppending(const char* path) {
    DosRegisters r{};
    r.ax = DosFunction::openFile << 8 | 0x01;
    r.dx = nearAddress(path);
    if (!dosCall(r)) {
        r = DosRegisters{};
        r.ax = DosFunction::createFile << 8;
        r.dx = nearAddress(path);
        if (!dosCall(r)) return -1;
        return static_cast<int16_t>(r.ax);
    }
    uint16_t handle = r.ax;
    r = DosRegisters{};
    r.ax = 0x4202;  // move the file pointer to the end
    r.bx = handle;
    dosCall(r);
    return static_cast<int16_t>(handle);
}

}  // namespace

int main(int, char**) {
    uint32_t ticks, counts;
    now(ticks, counts);

    const char* tail = programSegmentPrefix.commandTail;
    size_t length = programSegmentPrefix.commandTailLength;
    char path[80], label[40];
    size_t at = takeWord(tail, length, 0, path, sizeof path);
    if (path[0] == '/' && (path[1] == 'I' || path[1] == 'i')) {
        setRateGenerator();
        return 0;
    }
    takeWord(tail, length, at, label, sizeof label);
    if (!path[0]) return 2;
    int16_t handle = openForAppending(path);
    if (handle < 0) return 1;

    char line[80];
    size_t labelLength = strlen(label);
    memcpy(line, label, labelLength);
    char* end = line + labelLength;
    *end++ = ' ';
    end = putNumber(end, ticks);
    *end++ = ' ';
    end = putNumber(end, counts);
    *end++ = '\r';
    *end++ = '\n';

    DosRegisters r{};
    r.ax = DosFunction::writeFile << 8;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = static_cast<uint16_t>(end - line);
    r.dx = nearAddress(line);
    dosCall(r);
    platformCloseFile(handle);
    return 0;
}
