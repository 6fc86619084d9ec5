// The option flags, set from the command line and read by the display.
#pragma once

#include <stdint.h>

extern int16_t blackOption;  // -b: palette entry 0 shown black
extern int16_t egaFlag;      // -e, or a 256K colour EGA found: driven as an EGA
extern int16_t skipVesa;     // -v: no VESA modes looked for
