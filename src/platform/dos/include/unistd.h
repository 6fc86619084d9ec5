/* File closing by handle, as giflib's decoder declares it; see stdio.h. */
#ifndef GIFVIEW_DOS_UNISTD_H
#define GIFVIEW_DOS_UNISTD_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

int close(int handle);

#ifdef __cplusplus
}
#endif

#endif
