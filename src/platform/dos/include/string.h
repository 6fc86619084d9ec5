/* The memory and string functions of the DOS runtime. */
#ifndef GIFVIEW_DOS_STRING_H
#define GIFVIEW_DOS_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* left, const void* right, size_t count);
size_t strlen(const char* text);
char* strcpy(char* destination, const char* source);
int strcmp(const char* left, const char* right);
int strncmp(const char* left, const char* right, size_t count);

#ifdef __cplusplus
}
#endif

#endif
