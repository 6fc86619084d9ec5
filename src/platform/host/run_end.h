// Ending the run from the host, where the program cannot be asked to: the start-up mode is
// set again through the BIOS, as the program does on its own ways out, and the process ends.
#pragma once

#include <string>

// A fault of the host's own (a snapshot that cannot be written): one line on the error
// stream, then status 2.
[[noreturn]] void endRunOnHostError(const std::string& message);
// The person left while the program was busy: status 0, as Escape at a key wait gives.
[[noreturn]] void endRunAsLeft();
