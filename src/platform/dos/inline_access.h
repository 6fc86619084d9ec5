// The seam's byte accesses and port output on DOS, each one machine instruction, inline: a
// call around each would cost more than the access itself.
#pragma once

#include <stdint.h>

inline void portOut16(uint16_t port, uint16_t value) {
    asm volatile("outw %w0, %w1" : : "a"(value), "Nd"(port));
}

// The segment of farReadAt and farWriteAt is kept in FS, which compiled code never uses:
// it stays loaded from one access to the next and needs no restoring afterwards, as ES would,
// which the compiler's string instructions count on being DS. The offset goes in SI, one of
// the registers a 16-bit address may be based on.
inline void farUseSegment(uint16_t segment) { asm volatile("movw %w0, %%fs" : : "rm"(segment)); }

inline uint8_t farReadAt(uint16_t offset) {
    uint8_t value;
    asm volatile("movb %%fs:(%%si), %0" : "=q"(value) : "S"(offset));
    return value;
}

inline void farWriteAt(uint16_t offset, uint8_t value) {
    asm volatile("movb %1, %%fs:(%%si)" : : "S"(offset), "q"(value));
}

// SCASB compares AL with the byte at ES:DI, and ES is DS in compiled code. After the repeated
// scan DI is one past the last byte compared, so that byte tells whether the scan stopped on
// the byte it looked for or ran out.
inline uint16_t bytesBeforeValue(const uint8_t* bytes, uint16_t count, uint8_t value) {
    if (count == 0) return 0;
    const uint8_t* end = bytes;
    uint32_t left = count;
    asm volatile("repne scasb" : "+D"(end), "+c"(left) : "a"(value) : "memory", "cc");
    uint16_t scanned = static_cast<uint16_t>(end - bytes);
    return end[-1] == value ? static_cast<uint16_t>(scanned - 1) : scanned;
}

inline uint16_t bytesOfValue(const uint8_t* bytes, uint16_t count, uint8_t value) {
    if (count == 0) return 0;
    const uint8_t* end = bytes;
    uint32_t left = count;
    asm volatile("repe scasb" : "+D"(end), "+c"(left) : "a"(value) : "memory", "cc");
    uint16_t scanned = static_cast<uint16_t>(end - bytes);
    return end[-1] != value ? static_cast<uint16_t>(scanned - 1) : scanned;
}

// Two bytes at a time, looked up into AL and AH through BX (BH kept 0) from the table in DI,
// and stored as one word: 2.5 instructions a byte, where compiled code takes 3 and more. The
// last bytes of a count that is not a multiple of 16 go one by one.
inline void translateBytes(const uint8_t* table, uint8_t* bytes, uint16_t count) {
    uint16_t blocks = static_cast<uint16_t>(count / 16);
    if (blocks != 0) {
        asm volatile("xorw %%bx, %%bx\n"
                     "1:\n\t"
                     ".irp k, 0, 2, 4, 6, 8, 10, 12, 14\n\t"
                     "movb \\k(%%si), %%bl\n\t"
                     "movb (%%bx,%%di), %%al\n\t"
                     "movb \\k+1(%%si), %%bl\n\t"
                     "movb (%%bx,%%di), %%ah\n\t"
                     "movw %%ax, \\k(%%si)\n\t"
                     ".endr\n\t"
                     "addw $16, %%si\n\t"
                     "loop 1b"
                     : "+S"(bytes), "+c"(blocks)
                     : "D"(table)
                     : "ax", "bx", "memory", "cc");
    }
    for (uint16_t k = 0; k < count % 16; ++k) bytes[k] = table[bytes[k]];
}
