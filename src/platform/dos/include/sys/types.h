/* Sizes, for giflib's reallocarray. */
#ifndef GIFVIEW_DOS_SYS_TYPES_H
#define GIFVIEW_DOS_SYS_TYPES_H

#include <stddef.h>

#endif
