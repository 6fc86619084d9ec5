// The model as the monitor reads it.
#include "model_view.h"

#include <string.h>

#include "colour_path.h"

uint16_t modeInForce(const Machine& m) { return m.mode; }

const ScreenLayout& screenLayout(const Machine& m) { return m.screen; }

uint8_t planeByte(const Machine& m, int plane, uint32_t offset) { return m.memory.peekPlane(plane, offset); }

uint8_t linearByte(const Machine& m, uint32_t address) { return m.memory.peekLinear(address); }

void linearBytes(const Machine& m, uint32_t address, uint8_t* out, uint32_t count) {
    m.memory.peekLinearRun(address, out, count);
}

void planarPixels(const Machine& m, uint32_t offset, uint8_t* out, uint32_t count) {
    m.memory.peekPlanarPixels(offset, out, count);
}

void shownColours(const Machine& m, ShownColours& colours) {
    bool planar = m.screen.kind == ScreenKind::planar;
    for (int i = 0; i < dacEntryCount; ++i) {
        uint8_t pixel = static_cast<uint8_t>(i);
        if (planar) {
            fourBitColour(m, pixel, colours.rgb[i]);
        } else {
            eightBitColour(m, pixel, colours.rgb[i]);
        }
    }
}

ModeAndColours modeAndColours(const Machine& m) {
    ModeAndColours state;
    state.mode = m.mode;
    state.screen = m.screen;
    memcpy(state.dac, m.dac.entries, sizeof state.dac);
    memcpy(state.attributes, m.attributes.registers, sizeof state.attributes);
    return state;
}

bool sameModeAndColours(const ModeAndColours& seen, const Machine& m) {
    return seen.mode == m.mode && seen.screen.kind == m.screen.kind && seen.screen.width == m.screen.width &&
           seen.screen.height == m.screen.height && memcmp(seen.dac, m.dac.entries, sizeof seen.dac) == 0 &&
           memcmp(seen.attributes, m.attributes.registers, sizeof seen.attributes) == 0;
}
