// The option scanner: option letters off the front of the command line, one per call.
#pragma once

#include <stdint.h>

#include "../platform/platform.h"

extern ArgumentCount optionIndex;
extern int16_t optionErrors;
extern const char* optionCursor;
extern const char* optionArgument;

int16_t scanOption(ArgumentCount argc, char** argv, const char* optionString);
