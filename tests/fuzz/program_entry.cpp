// The program entry under another name, so that the fuzz target can run the whole program
// once per input in one process.
#define main gifviewProgramMain
#include "main/main.cpp"
#undef main
