// The write modes as the card's pipeline: rotate, set/reset, function with the latch, bit mask.
#include "graphics_controller.h"

namespace {

uint8_t rotateRight(uint8_t value, uint8_t count) {
    return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

uint8_t spread(uint8_t bits, int plane) { return ((bits >> plane) & 1) != 0 ? 0xFF : 0x00; }

uint8_t combine(uint8_t function, uint8_t data, uint8_t latch) {
    switch (function) {
        case 1: return data & latch;
        case 2: return data | latch;
        case 3: return data ^ latch;
        default: return data;
    }
}

uint8_t mask(uint8_t value, uint8_t latch, uint8_t bitMask) {
    return static_cast<uint8_t>((value & bitMask) | (latch & ~bitMask));
}

}  // namespace

PlaneBytes GraphicsController::writePlanes(uint8_t cpuByte, const PlaneBytes& latches) const {
    PlaneBytes out{};
    uint8_t rotated = rotateRight(cpuByte, rotateCount());
    for (int p = 0; p < planeCount; ++p) {
        uint8_t latch = latches.plane[p];
        switch (writeMode()) {
            case 0: {
                uint8_t data = ((enableSetReset() >> p) & 1) != 0 ? spread(setReset(), p) : rotated;
                out.plane[p] = mask(combine(function(), data, latch), latch, bitMask());
                break;
            }
            case 1:
                out.plane[p] = latch;
                break;
            case 2:
                out.plane[p] = mask(combine(function(), spread(cpuByte, p), latch), latch, bitMask());
                break;
            default:
                // Write mode 3: the rotated CPU byte narrows the bit mask; set/reset gives data.
                out.plane[p] = mask(combine(function(), spread(setReset(), p), latch), latch,
                                    rotated & bitMask());
                break;
        }
    }
    return out;
}

uint8_t GraphicsController::compareColours(const PlaneBytes& latches) const {
    uint8_t differences = 0;
    for (int p = 0; p < planeCount; ++p) {
        if (((colorDontCare() >> p) & 1) == 0) continue;
        differences |= latches.plane[p] ^ spread(colorCompare(), p);
    }
    return static_cast<uint8_t>(~differences);
}
