/* File opening by name, as giflib's decoder declares it; see stdio.h. */
#ifndef GIFVIEW_DOS_FCNTL_H
#define GIFVIEW_DOS_FCNTL_H

#ifdef __cplusplus
extern "C" {
#endif

#define O_RDONLY 0

int open(const char* path, int flags, ...);

#ifdef __cplusplus
}
#endif

#endif
