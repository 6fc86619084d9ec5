#include "run_end.h"

#include <stdio.h>
#include <stdlib.h>

#include "display_pacing.h"
#include "running_machine.h"
#include "platform/video_bios.h"

namespace {

[[noreturn]] void endRun(int status) {
    biosSetVideoMode(powerOnMode);
    displayNotice(machine(), true);
    fflush(stderr);
    exit(status);
}

}  // namespace

void endRunOnHostError(const std::string& message) {
    std::string line = "gifview: " + message + "\n";
    displayWriteError(line.c_str(), line.size());
    endRun(2);
}

void endRunAsLeft() { endRun(0); }
