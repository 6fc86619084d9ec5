// The whole program, as main runs it; a test driver may run it more than once, setting
// quitRequested back to 0 in between.
#pragma once

#include <stdint.h>

// Views the files the command line names, as the program's documented usage says; gives the
// exit status.
int gifviewMain(int argc, char** argv);
// Set when Escape after a picture ends the run.
extern int16_t quitRequested;
