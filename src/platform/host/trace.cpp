// The trace file: the one the run's settings name, or the test API's.
#include "trace.h"

#include <stdio.h>

namespace {

struct TraceFile {
    FILE* file = nullptr;
};

TraceFile& traceFile() {
    static TraceFile trace;
    return trace;
}

}  // namespace

void traceLine(const std::string& line) {
    FILE* file = traceFile().file;
    if (file == nullptr) return;
    fputs(line.c_str(), file);
    fputc('\n', file);
    fflush(file);
}

void traceTo(const std::string& path) {
    TraceFile& trace = traceFile();
    if (trace.file != nullptr) fclose(trace.file);
    trace.file = path.empty() ? nullptr : fopen(path.c_str(), "a");
}
