// The key waits: the given keys in order, a snapshot of the screen at each wait.
#pragma once

#include <string>
#include <vector>

#include "platform/host/monitor/key_script.h"

// Starts over with these keys: no key wait counted yet, no code pending.
void restartKeys(const std::vector<KeyStroke>& keys);
// Writes the snapshots of the key waits into this directory from now on; empty: none.
void snapshotsTo(const std::string& directory);
