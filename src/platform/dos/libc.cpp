// The few C library functions that giflib and the compiler's own code generation call.
#include <stddef.h>
#include <stdint.h>

#include "include/errno.h"
#include "include/fcntl.h"
#include "include/stdio.h"
#include "include/string.h"
#include "include/unistd.h"

extern "C" {

int errno;

// The block moves are string instructions, four bytes a step and then the last few; in this
// one-segment program ES always equals DS, and no block crosses the end of the segment.
void* memcpy(void* destination, const void* source, size_t count) {
    void* d = destination;
    size_t dwords = count >> 2;
    asm volatile("rep movsl\n\t"
                 "movl %[bytes], %%ecx\n\t"
                 "rep movsb"
                 : "+D"(d), "+S"(source), "+c"(dwords)
                 : [bytes] "r"(count & 3u)
                 : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source || static_cast<const char*>(source) + count <= destination)
        return memcpy(destination, source, count);
    char* d = static_cast<char*>(destination) + count - 1;
    const char* s = static_cast<const char*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    void* d = destination;
    size_t dwords = count >> 2;
    asm volatile("rep stosl\n\t"
                 "movl %[bytes], %%ecx\n\t"
                 "rep stosb"
                 : "+D"(d), "+c"(dwords)
                 : [bytes] "r"(count & 3u), "a"(static_cast<uint8_t>(value) * 0x01010101u)
                 : "memory");
    return destination;
}

int memcmp(const void* left, const void* right, size_t count) {
    const uint8_t* l = static_cast<const uint8_t*>(left);
    const uint8_t* r = static_cast<const uint8_t*>(right);
    for (; count; --count, ++l, ++r)
        if (*l != *r) return *l - *r;
    return 0;
}

size_t strlen(const char* text) {
    const char* end = text;
    while (*end) ++end;
    return end - text;
}

char* strcpy(char* destination, const char* source) {
    char* d = destination;
    while ((*d++ = *source++)) {
    }
    return destination;
}

int strcmp(const char* left, const char* right) {
    while (*left && *left == *right) ++left, ++right;
    return static_cast<uint8_t>(*left) - static_cast<uint8_t>(*right);
}

int strncmp(const char* left, const char* right, size_t count) {
    for (; count; --count, ++left, ++right) {
        if (*left != *right) return static_cast<uint8_t>(*left) - static_cast<uint8_t>(*right);
        if (!*left) break;
    }
    return 0;
}

// giflib's decoder can open files by name or handle and read them as streams; the viewer
// hands it a read function instead, so these paths fail if ever taken.
int open(const char*, int, ...) { return -1; }
int close(int) { return -1; }
FILE* fdopen(int, const char*) { return nullptr; }
size_t fread(void*, size_t, size_t, FILE*) { return 0; }
int fclose(FILE*) { return 0; }

}
