// The run's start, before main: the environment read once (a bad value ends the program with
// status 2), and what it names handed in: the adapter, the given keys and snapshots, the
// trace and the display. Linked into the program only; the tests start nothing of it.
#include "display_pacing.h"
#include "host_settings.h"
#include "keyboard.h"
#include "running_machine.h"
#include "trace.h"
#include "platform/host/model/power_on.h"

namespace {

bool startRun() {
    const HostSettings& settings = hostSettings();
    traceTo(settings.traceFile);
    resetMachine(machine(), settings.profile);
    restartKeys(settings.keys);
    snapshotsTo(settings.snapshotDirectory);
    startDisplay(settings.display, settings.displayOptions);
    return true;
}

const bool started = startRun();

}  // namespace
