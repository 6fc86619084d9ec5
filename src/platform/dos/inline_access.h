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
