// Runs the Linux program as a user would, with the emulated machine's settings, and collects
// its exit status, its error stream and the trace of what the machine saw.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ProgramRun {
    int status = -1;  // 128 + the signal's number for a process a signal ended, as the shell says
    std::string errors;
    std::vector<std::string> trace;

    // Trace lines that start with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<const char*> prefixes) const;
};

// What the program may use, to meet it with a full disk, and what the world does to it meanwhile.
struct ProgramLimits {
    long fileSizeBytes = 0;  // the largest file it may write (RLIMIT_FSIZE); 0: no limit
    // SIGXFSZ as the shell leaves it (its default ends the process), or ignored beforehand.
    bool fileSizeSignalIgnored = false;
    int signalNumber = 0;  // sent signalAfterMs after the start, when not 0
    int signalAfterMs = 0;
};

// `environment` adds to (or, with an empty value, removes from) a clean environment.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment = {},
                      const std::string& workingFolder = "", const ProgramLimits& limits = {});
