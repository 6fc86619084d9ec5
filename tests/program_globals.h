// The portable program's globals set back to what they hold when the program starts, so that
// one process can run the program, or parts of it, many times over.
#pragma once

// The mode table, the option flags and scanner, the screen, the row cursor, the palette and
// the quit request, as at start-up. The adapter model is reset on its own (AdapterModel::reset).
void resetProgramGlobals();
