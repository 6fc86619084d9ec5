// Console messages on the standard error stream, and the key wait.
#pragma once

#include <stdint.h>

void writeError(const char* text);
// Formatted output with %c, %s and %% only, which is all the messages need.
void writeErrorFormat(const char* format, ...);
// A key's character code; an extended key as its scan code << 8; 0 for a lone 0 code.
int16_t waitKey();
