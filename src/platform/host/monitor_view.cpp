// The monitor's picture, its state and its place on a 4:3 screen.
#include "monitor_view.h"

#include <string.h>

#include "text_screen.h"

namespace {

bool packedThroughDac(const Machine& m) {
    return m.screen.kind == ScreenKind::packed && m.hasVgaRegisters() && m.screen.bitsPerPixel == 8;
}

// The same colours renderScreen gives, a table lookup per pixel.
void packedPicture(const Machine& m, RgbImage& image) {
    uint8_t table[dacEntryCount][3];
    for (int i = 0; i < dacEntryCount; ++i) {
        table[i][0] = dacLevelTo8Bits(m.dac.entries[i].red);
        table[i][1] = dacLevelTo8Bits(m.dac.entries[i].green);
        table[i][2] = dacLevelTo8Bits(m.dac.entries[i].blue);
    }
    image.width = m.screen.width;
    image.height = m.screen.height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
    uint8_t* out = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        uint32_t address = static_cast<uint32_t>(y) * m.screen.pitchBytes;
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* colour = table[m.memory.peekLinear(address + x)];
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out += 3;
        }
    }
}

}  // namespace

void monitorPicture(const Machine& m, const PcFont& font, RgbImage& image) {
    if (packedThroughDac(m)) {
        packedPicture(m, image);
    } else if (renderScreen(m, image)) {
        return;
    } else if (font.loaded()) {
        renderTextScreen(m, font, image);
    } else {
        image.width = 640;
        image.height = 400;
        image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    }
}

MonitorState monitorState(const Machine& m) {
    MonitorState state;
    state.mode = m.mode;
    state.screen = m.screen;
    memcpy(state.colours, m.dac.entries, sizeof state.colours);
    memcpy(state.attributes, m.attributes.registers, sizeof state.attributes);
    return state;
}

bool monitorStateIs(const MonitorState& state, const Machine& m) {
    return state.mode == m.mode && state.screen.kind == m.screen.kind && state.screen.width == m.screen.width &&
           state.screen.height == m.screen.height &&
           memcmp(state.colours, m.dac.entries, sizeof state.colours) == 0 &&
           memcmp(state.attributes, m.attributes.registers, sizeof state.attributes) == 0;
}

ScreenRect fitFourByThree(int areaWidth, int areaHeight, double dotAspect) {
    if (areaWidth <= 0 || areaHeight <= 0) return {0, 0, 0, 0};
    // The height in dots that a 4:3 picture as wide as the area would take.
    double heightForWidth = areaWidth * 3.0 / 4.0 / dotAspect;
    int width = areaWidth, height = areaHeight;
    if (heightForWidth <= areaHeight) {
        height = static_cast<int>(heightForWidth + 0.5);
    } else {
        width = static_cast<int>(areaHeight * dotAspect * 4.0 / 3.0 + 0.5);
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width > areaWidth) width = areaWidth;
    if (height > areaHeight) height = areaHeight;
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}
