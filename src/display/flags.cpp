// The option flags, all off until the command line sets them.
#include "flags.h"

int16_t blackOption = 0;
int16_t egaFlag = 0;
int16_t skipVesa = 0;
