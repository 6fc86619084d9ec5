/* The heap and exit functions of the DOS runtime, for giflib and the portable code. */
#ifndef GIFVIEW_DOS_STDLIB_H
#define GIFVIEW_DOS_STDLIB_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* malloc(size_t size);
void* calloc(size_t count, size_t size);
void* realloc(void* block, size_t size);
void free(void* block);
void exit(int status) __attribute__((noreturn));

#ifdef __cplusplus
}
#endif

#endif
