// The real-mode address space as the video subsystem decodes it.
#pragma once

#include <stdint.h>

#include "machine.h"

// The 20-bit address a segment:offset reaches, wrapping at 1 MB as an 8086 does.
inline uint32_t linearAddress(FarPointer address) {
    return ((static_cast<uint32_t>(address.segment) << 4) + address.offset) & 0xFFFFF;
}
// Works out the routes again after a window changed, or a register the planar routes depend
// on: the addressing, the read and write modes, the function select or the Map Mask.
void routeAccesses(Machine& m);
// A CPU access decoded in full: the BIOS data area, the windows with every read mode and the
// whole write pipeline, text memory, the ROM. FFh where nothing answers a read.
uint8_t decodeRead(Machine& m, uint32_t linear);
void decodeWrite(Machine& m, uint32_t linear, uint8_t value);
// What a read would give, without touching the latches.
uint8_t peekByte(const Machine& m, uint32_t linear);

// A CPU read: loads the latches when it reaches video memory. The planar writer reads and
// writes every pixel, so its read (planar addressing, read mode 0) and its write (write mode 2
// replacing, every plane enabled) are worked here, inline, on the window their routes name;
// every other access is decoded in full. Both ways give the same result.
inline uint8_t cpuReadByte(Machine& m, uint32_t linear) {
    const WindowRoute& route = m.planarReadRoute;
    uint32_t within = linear - route.start;
    if (within >= route.reachBytes) return decodeRead(m, linear);
    return static_cast<uint8_t>(m.memory.loadLatchesWithin(route.base + within) >> m.planarReadShift);
}

// A CPU write; it goes nowhere outside video memory, text memory and the BIOS data area.
inline void cpuWriteByte(Machine& m, uint32_t linear, uint8_t value) {
    const WindowRoute& route = m.planarWriteRoute;
    uint32_t within = linear - route.start;
    if (within >= route.reachBytes) {
        decodeWrite(m, linear, value);
        return;
    }
    m.memory.storeAllWithin(route.base + within,
                      m.graphics.writeMode2(value, m.memory.latches(), replaceFunction));
}

// Block moves as the seam's far copy and fill make them: offsets wrap within their segment
// as on the CPU; runs that the chained view or Set/Reset take whole go as one move.
void farCopy(Machine& m, FarPointer destination, const uint8_t* source, uint16_t count);
void farFill(Machine& m, FarPointer destination, uint8_t value, uint16_t count);

// The same through the segment register, for accesses that name only an offset: the CPU's
// segment is loaded once for a run of them. An address past 1 MB wraps, as an 8086's does;
// there it lies in no window, and the full decoding sees to it.
void useSegment(Machine& m, uint16_t segment);

inline uint8_t cpuReadAt(Machine& m, uint16_t offset) {
    uint32_t within = m.planarReadFromSegment + offset;
    if (within >= m.planarReadRoute.reachBytes) {
        return decodeRead(m, (m.segmentBase + offset) & 0xFFFFF);
    }
    PlaneWord latches = m.memory.loadLatchesFrom(m.planarReadWords + within);
    return static_cast<uint8_t>(latches >> m.planarReadShift);
}

inline void cpuWriteAt(Machine& m, uint16_t offset, uint8_t value) {
    uint32_t within = m.planarWriteFromSegment + offset;
    if (within >= m.planarWriteRoute.reachBytes) {
        decodeWrite(m, (m.segmentBase + offset) & 0xFFFFF, value);
        return;
    }
    m.planarWriteWords[within] = m.graphics.writeMode2(value, m.memory.latches(), replaceFunction);
}
