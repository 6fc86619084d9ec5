// The window's title, as picture viewers name theirs: the file, the picture's size and the
// mode in use ("test.gif - 1280x1067 - VESA 107h 1280x1024, 256 colours - gifview"), and
// just "gifview" on the text screen.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

struct Machine;

// From the file functions: the file the program opened, and the bytes it read from it.
void titleFileOpened(int16_t handle, const char* path);
void titleFileRead(int16_t handle, const void* bytes, size_t count);

std::string windowTitle(const Machine& m);
