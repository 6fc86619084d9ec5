// The seam's searches of the program's own bytes, inline. The byte accesses and the port
// output reach the model, which the portable code does not see: they are defined out of line
// (byte_access.cpp), and link-time optimisation puts them back into the planar writer.
#pragma once

#include <stdint.h>

inline uint16_t bytesBeforeValue(const uint8_t* bytes, uint16_t count, uint8_t value) {
    const void* found = __builtin_memchr(bytes, value, count);
    return found != nullptr ? static_cast<uint16_t>(static_cast<const uint8_t*>(found) - bytes) : count;
}

// Eight bytes at a time while they all match, then byte by byte.
inline uint16_t bytesOfValue(const uint8_t* bytes, uint16_t count, uint8_t value) {
    const uint64_t eight = 0x0101010101010101ull * value;
    uint16_t n = 0;
    for (uint64_t word; n + 8 <= count; n = static_cast<uint16_t>(n + 8)) {
        __builtin_memcpy(&word, bytes + n, sizeof word);
        if (word != eight) break;
    }
    while (n < count && bytes[n] == value) ++n;
    return n;
}

// Each byte is read, looked up and written before the next is read: left to gather four
// lookups into one word, the compiler spends more instructions joining them than it saves.
[[gnu::noinline]] inline void translateBytes(const uint8_t* table, uint8_t* bytes, uint16_t count) {
    uint8_t* end = bytes + count;
    for (; end - bytes >= 16; bytes += 16) {
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) bytes[k] = table[bytes[k]];
    }
    for (; bytes < end; ++bytes) *bytes = table[*bytes];
}
