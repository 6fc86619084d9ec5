// The seam's far memory functions on the running machine.
#include "platform/platform.h"

#include "running_machine.h"
#include "platform/host/model/memory_map.h"

uint8_t farReadByte(FarPointer address) { return cpuReadByte(machine(), linearAddress(address)); }

void farWriteByte(FarPointer address, uint8_t value) { cpuWriteByte(machine(), linearAddress(address), value); }

void farCopy(FarPointer destination, const uint8_t* source, uint16_t count) {
    farCopy(machine(), destination, source, count);
}

void farFill(FarPointer destination, uint8_t value, uint16_t count) { farFill(machine(), destination, value, count); }
