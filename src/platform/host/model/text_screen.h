// The text screen as the BIOS keeps it: characters and attributes in text memory, the cursor
// in the BIOS data area. What DOS writes to its console goes there through the BIOS teletype.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "machine.h"
#include "platform/host/monitor/pc_font.h"
#include "platform/host/monitor/screen_render.h"

// Writes as DOS writes to the console in a text mode: each character at the cursor, which
// then moves on, the screen scrolling up from its last line. A line feed also returns the
// cursor to the first column, as the program's own DOS runtime writes "\r\n" for it; a
// carriage return and a backspace move the cursor, a bell sounds nothing. In a graphics mode
// nothing is written. A mode set puts the cursor home, as the BIOS does.
void writeTeletype(Machine& m, const char* text, size_t length);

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
// The cursor's row and column.
void textCursor(const Machine& m, int& row, int& column);

// The text screen in pixels, as a VGA shows it: nine-dot character cells (the box-drawing
// characters C0h-DFh repeat their eighth column in the ninth), an underline cursor.
void renderTextScreen(const Machine& m, const PcFont& font, RgbImage& image);
// The size of that picture, without drawing it.
void textScreenPixels(const Machine& m, const PcFont& font, int& width, int& height);

// Code page 437, the PC's character set, and Unicode.
uint16_t unicodeOfPcCharacter(uint8_t character);
bool pcCharacterOfUnicode(uint32_t unicode, uint8_t& character);
