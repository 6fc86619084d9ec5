// Power-on of the modelled machine.
#pragma once

#include "machine.h"

// A new adapter of this profile in text mode 3, nothing counted yet. The trace stays where
// it was set.
void resetMachine(Machine& m, const AdapterProfile& profile);
