// What the fuzz targets of the screen share: the program run once, as `gifview [options] FILE`,
// on the adapter model as the target has set it up, with the rules every run keeps checked.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace fuzzharness {

// Once, from LLVMFuzzerInitialize: keeps the error stream for the reports, takes the program's
// start-up tables, and names the input file of this process.
void initialise();
// One line on the error stream as it was at start, naming the target, then abort.
[[noreturn]] void fail(const char* target, const std::string& what);
// Writes the GIF file, runs the program on it (the program's globals set back first, the
// model as the caller left it) and checks that the run gave status 0, left no window
// function call to an address with nothing there, and ended in the mode the run started in.
void runProgram(const char* target, const uint8_t* gif, size_t size, const std::string& options);

}  // namespace fuzzharness
