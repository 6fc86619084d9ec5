// The seam between the portable program and the machine under it: BIOS calls, port writes,
// far memory, the console, files and the heap. Each platform folder implements all of it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "far_pointer.h"

// --- Far memory -------------------------------------------------------------------------
// Called by the video memory writers. A block never wraps its offset: callers keep
// offset + count within 65536. The source of a copy is a buffer of the program's own.
// Copies count bytes from the program's buffer to far memory.
void farCopy(FarPointer destination, const uint8_t* source, uint16_t count);
// Writes count copies of one byte to far memory.
void farFill(FarPointer destination, uint8_t value, uint16_t count);
// The byte at a far address. A read of video memory loads the adapter's latches, as on the
// real card.
uint8_t farReadByte(FarPointer address);
// Writes one byte; into video memory it goes through the adapter's write pipeline.
void farWriteByte(FarPointer address, uint8_t value);

// --- Byte accesses and ports -------------------------------------------------------------
// The planar writer makes a port output and two video memory accesses for every pixel, so
// each platform makes them cheap, in its header included below: DOS defines them inline.
// One 16-bit output: low byte to the port, high byte to port + 1 (index/data register pairs).
void portOut16(uint16_t port, uint16_t value);
// Names the segment that farReadAt and farWriteAt reach, as loading a segment register does:
// a run of accesses in one segment names it once. It stays in force until the next
// farUseSegment; nothing else changes it, but a call into other code between the accesses
// (a window function, the BIOS) may, so the writer names it again after such a call.
void farUseSegment(uint16_t segment);
// A read of the byte at this offset of the segment in force; loads the latches.
uint8_t farReadAt(uint16_t offset);
// A write of one byte at this offset of the segment in force.
void farWriteAt(uint16_t offset, uint8_t value);
// The writers of images with a transparent colour look at every pixel for it; in the program's
// own memory, one string instruction on DOS. How many of the `count` bytes from `bytes` on
// come before the first that equals `value` (all of them when none does):
inline uint16_t bytesBeforeValue(const uint8_t* bytes, uint16_t count, uint8_t value);
// and how many come before the first that differs from it.
inline uint16_t bytesOfValue(const uint8_t* bytes, uint16_t count, uint8_t value);
// An image drawn through a colour map has every pixel looked up in it: each of `count` bytes
// is replaced by its entry in the 256-byte `table`. Inline on DOS; on Linux a function of its
// own, as written into the row loop its lookups lose their unrolled form.
void translateBytes(const uint8_t* table, uint8_t* bytes, uint16_t count);

// --- Window function --------------------------------------------------------------------
// A 16-bit far call to a VESA window function with AX=4F05h, BH=0, BL=window, DX=position.
// Called by vesaSetWindow; the status in AX is not returned, as nobody looks at it.
void farCallWindowFunction(FarPointer function, uint8_t window, uint16_t position);
// The address of a routine of ours that returns at once, reached by the same far call.
FarPointer noWindowFunctionAddress();

// --- Command line ---------------------------------------------------------------------
// The count of the command line's words and an index into them: 16-bit on DOS, whose
// command line holds at most 63 words; elsewhere wide enough for all the system passes.
#ifdef GIFVIEW_DOS
typedef int16_t ArgumentCount;
#else
typedef int32_t ArgumentCount;
#endif

// --- File names -----------------------------------------------------------------------
// The file names one command-line argument stands for, one at a time, the first from
// platformFirstName and each further one from platformNextName, null after the last. On DOS
// a name with '*' or '?' gives the files it matches, in the order DOS finds them, each with
// the pattern's drive and directory; a pattern that matches nothing gives itself. Elsewhere,
// and on DOS for a name without wildcards, the argument itself is the only name. A name
// given stays valid until the next call.
const char* platformFirstName(const char* argument);
const char* platformNextName();

// --- Console, keyboard, files ----------------------------------------------------------
// 0 when the file exists and may be read (the access test with mode 4), else -1.
int16_t platformAccess(const char* path);
// Writes to the standard error stream and flushes it.
void platformWriteError(const char* text, size_t length);
// Reads one key code without echo: 0 to 255; 0 announces an extended key whose scan code
// follows as a second code.
int16_t platformReadKey();
// Non-zero when a key code is waiting to be read.
int16_t platformKeyWaiting();
// The key that ends the run: at the key wait after a picture the program stops; pressed
// while a picture is read and drawn, a platform that can see it may end the run itself.
constexpr int16_t quitKey = 27;

// From this call on, Ctrl+Break on DOS ends the run: endRun (which sets the start-up mode
// again), then exit status 0. Before it, a break ends the program with status 1. Elsewhere the
// display gives Ctrl+C as Escape, and this does nothing.
void platformCatchBreak(void (*endRun)());

// Files are read through a handle: -1 when the file cannot be opened.
int16_t platformOpenFile(const char* path);
// Bytes read (0 at the end of the file), or -1 on a read error.
int32_t platformReadFile(int16_t handle, void* buffer, uint16_t count);
// Gives back a handle that platformOpenFile opened.
void platformCloseFile(int16_t handle);

// --- Heap and C helpers -----------------------------------------------------------------
// The portable code uses only these few C functions; the DOS runtime provides them.
#if __STDC_HOSTED__
#include <stdlib.h>
#include <string.h>
#else
extern "C" {
void* malloc(size_t size);
void free(void* block);
void* memcpy(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
size_t strlen(const char* text);
}
#endif

// 1 when a request to the heap has been refused since the last call, else 0; each call
// starts anew. The DOS program's heap is what its one segment leaves; elsewhere a request
// is not refused for want of memory, and this gives 0.
int16_t platformHeapRanShort();

// Allocation that gives null rather than failing the program, for `new (noThrow) T`.
struct NoThrow {};
extern const NoThrow noThrow;
// size bytes from the heap, or null when it has no block that large left.
void* operator new(size_t size, const NoThrow&) noexcept;

#ifdef GIFVIEW_DOS
#include "dos/inline_access.h"
#else
#include "host/inline_access.h"
#endif
