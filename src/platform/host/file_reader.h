// Files read in large blocks. giflib's callback asks for a few hundred bytes at a time, and a
// system call for each would spend more time in the kernel than decoding them takes.
#pragma once

#include <stdint.h>

// A handle for reading the file, or -1 when it cannot be opened.
int16_t openBlockFile(const char* path);
// Up to count bytes of the file into buffer: the number given, 0 at the end of the file, or
// -1 on a read error.
int32_t readBlockFile(int16_t handle, void* buffer, uint16_t count);
// Closes the file and releases its block.
void closeBlockFile(int16_t handle);
