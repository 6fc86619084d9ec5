// The model as the monitor reads it, and nothing more: the mode and how its screen lies in
// memory, the bytes of adapter memory, the colours the adapter sends out, and the text screen.
// The window, the terminal and the snapshots read the model through these alone; reading
// never loads a latch or counts a BIOS call.
#pragma once

#include <stdint.h>

#include "adapter_registers.h"
#include "attribute_controller.h"
#include "dac.h"

struct Machine;

enum class ScreenKind { text, planar, packed, direct, unsupported };

// How the CRT side reads memory in the mode in force.
struct ScreenLayout {
    ScreenKind kind = ScreenKind::text;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t pitchBytes = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t colourMasks[8] = {};  // direct colour: red size, position; green; blue; reserved
};

// The mode in force: a BIOS mode, or the VESA mode number after 4F02h.
uint16_t modeInForce(const Machine& m);
// Where the mode's pixels are in memory, and how many there are.
const ScreenLayout& screenLayout(const Machine& m);

// One plane's byte at a plane offset (the planar modes), or the chained/linear byte view
// (mode 13h, the VESA packed and direct modes). Offsets wrap at the memory's size.
uint8_t planeByte(const Machine& m, int plane, uint32_t offset);
uint8_t linearByte(const Machine& m, uint32_t address);
// A row's worth at once, as the monitor reads the screen: `count` bytes of the linear view
// from `address`, or the values of `count` planar pixels (each its four planes' bits) from the
// leftmost pixel of the byte at plane offset `offset`. Both wrap as the bytes above do.
void linearBytes(const Machine& m, uint32_t address, uint8_t* out, uint32_t count);
void planarPixels(const Machine& m, uint32_t offset, uint8_t* out, uint32_t count);

// The colour on the monitor of each pixel value of the graphics mode in force, 8 bits to a
// component: a planar pixel's four bits through the attribute controller and the DAC (on the
// EGA, the palette registers' rgbRGB lines); a 256-colour pixel straight through the DAC.
struct ShownColours {
    uint8_t rgb[dacEntryCount][3];
};
void shownColours(const Machine& m, ShownColours& colours);

// The mode and every register that colours the screen, to tell a change of mode or colours
// from a change of memory alone.
struct ModeAndColours {
    uint16_t mode = 0xFFFF;
    ScreenLayout screen;
    DacColour dac[dacEntryCount] = {};
    uint8_t attributes[attributeRegisterCount] = {};
};
ModeAndColours modeAndColours(const Machine& m);
// True when neither the mode, the screen's size nor any colour changed since `seen`.
bool sameModeAndColours(const ModeAndColours& seen, const Machine& m);

// The text screen, as the BIOS keeps it: its size from the BIOS data area (80x25 when that
// holds nonsense), each cell's character and colours, and the cursor.
struct TextScreenSize {
    int columns;
    int rows;
};
TextScreenSize textScreenSize(const Machine& m);

struct TextCell {
    uint8_t character;
    uint8_t foreground[3];  // red, green, blue as the monitor shows them
    uint8_t background[3];
};
// The character at a row and column, its colours through the attribute controller and the
// DAC. Attribute bit 7 is blink (a dark background) while Mode Control bit 3 asks for it.
TextCell textCellAt(const Machine& m, int row, int column);
// The cursor's row and column: home after a mode set, until the teletype moves it.
void textCursor(const Machine& m, int& row, int& column);
// True when characters are nine dots wide, as on a VGA; the EGA's are eight.
bool nineDotCharacters(const Machine& m);
