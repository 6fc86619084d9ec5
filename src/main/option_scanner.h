// The option scanner: option letters off the front of the command line, one per call.
#pragma once

#include <stdint.h>

extern int16_t optionIndex;
extern int16_t optionErrors;
extern const char* optionCursor;
extern const char* optionArgument;

int16_t scanOption(int16_t argc, char** argv, const char* optionString);
