// The machine of this run: made with the adapter profile the settings name.
#include "platform/host/model/machine.h"

#include "display_pacing.h"
#include "host_settings.h"

namespace {

Machine& startMachine(Machine& m) {
    const HostSettings& settings = hostSettings();
    resetMachine(m, settings.profile);
    startDisplay(settings.display, settings.displayOptions);
    return m;
}

}  // namespace

Machine* runningMachine = nullptr;

Machine& startedMachine() {
    static Machine instance;
    static Machine& started = startMachine(instance);
    runningMachine = &started;
    return started;
}

// The environment is read, and a bad value reported, before main.
static Machine& startedBeforeMain = startedMachine();
