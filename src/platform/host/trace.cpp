// The trace file, opened for appending on first use.
#include "trace.h"

#include <stdio.h>

#include "host_settings.h"

namespace {

struct TraceFile {
    FILE* file = nullptr;
    bool opened = false;
};

TraceFile& traceFile() {
    static TraceFile trace;
    if (!trace.opened) {
        trace.opened = true;
        const std::string& path = hostSettings().traceFile;
        if (!path.empty()) trace.file = fopen(path.c_str(), "a");
    }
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
