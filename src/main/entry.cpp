// The program entry.
#include "main.h"

int main(int argc, char** argv) { return gifviewMain(argc, argv); }
