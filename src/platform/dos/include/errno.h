/* The error number that giflib's reallocarray sets. */
#ifndef GIFVIEW_DOS_ERRNO_H
#define GIFVIEW_DOS_ERRNO_H

#ifdef __cplusplus
extern "C" {
#endif

extern int errno;

#define ENOMEM 8

#ifdef __cplusplus
}
#endif

#endif
