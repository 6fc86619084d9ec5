#include "running_machine.h"

#include "trace.h"
#include "platform/host/model/power_on.h"
#include "platform/host/model/adapter_profile.h"

namespace {

Machine& made(Machine& m) {
    AdapterProfile profile;
    builtinProfile(defaultAdapterName, profile);
    resetMachine(m, profile);
    m.trace = traceLine;
    return m;
}

}  // namespace

Machine* runningMachine = nullptr;

Machine& madeMachine() {
    static Machine instance;
    static Machine& started = made(instance);
    runningMachine = &started;
    return started;
}
