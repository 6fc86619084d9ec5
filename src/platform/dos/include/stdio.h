/* Just enough of stdio for giflib's decoder, whose stream paths the viewer never takes: it
   reads through a callback, so these functions only have to exist. */
#ifndef GIFVIEW_DOS_STDIO_H
#define GIFVIEW_DOS_STDIO_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DosStream FILE;

#define EOF (-1)

FILE* fdopen(int handle, const char* mode);
size_t fread(void* buffer, size_t size, size_t count, FILE* stream);
int fclose(FILE* stream);

#ifdef __cplusplus
}
#endif

#endif
