// The machine the seam's functions act on: made at the first call, with the svga profile and
// the trace listening. The run's start (run_start.cpp) powers it on again with the profile its
// settings name, before main.
#pragma once

#include "platform/host/model/machine.h"

Machine& madeMachine();
extern Machine* runningMachine;
inline Machine& machine() { return runningMachine != nullptr ? *runningMachine : madeMachine(); }
