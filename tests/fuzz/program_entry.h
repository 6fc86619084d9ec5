// The program entry, renamed so that a test driver can call it more than once.
#pragma once

#include <stdint.h>

int gifviewProgramMain(int argc, char** argv);
extern int16_t quitRequested;
