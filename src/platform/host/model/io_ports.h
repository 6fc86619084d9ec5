// Port writes to the adapter: the index/data pairs of the sequencer and graphics controller,
// the DAC and the attribute controller.
#pragma once

#include <stdint.h>

#include "machine.h"

// One 16-bit output, decoded byte by byte and the routes worked out again. Cold, so that the
// seam's inline output lays out the Bit Mask's case straight.
[[gnu::cold]] void portOutDecoded(Machine& m, uint16_t port, uint16_t value);
