// The seam's byte accesses and port output on the adapter model.
#pragma once

#include <stdint.h>

void portOutModel(uint16_t port, uint16_t value);
void farUseSegmentModel(uint16_t segment);
uint8_t farReadAtModel(uint16_t offset);
void farWriteAtModel(uint16_t offset, uint8_t value);

inline void portOut16(uint16_t port, uint16_t value) { portOutModel(port, value); }
inline void farUseSegment(uint16_t segment) { farUseSegmentModel(segment); }
inline uint8_t farReadAt(uint16_t offset) { return farReadAtModel(offset); }
inline void farWriteAt(uint16_t offset, uint8_t value) { farWriteAtModel(offset, value); }
