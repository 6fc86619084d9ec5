// The BIOS teletype into text memory, and the text screen as the monitor reads it.
#include "text_screen.h"

#include "colour_path.h"
#include "platform/vga_registers.h"

namespace {

constexpr uint8_t bell = 7;
constexpr uint8_t backspace = 8;
constexpr uint8_t lineFeed = 10;
constexpr uint8_t carriageReturn = 13;
constexpr uint8_t plainAttribute = 0x07;
constexpr uint16_t cursorColumnOffset = VideoBios::cursorPositionsOffset;  // page 0: column, then row
constexpr uint16_t cursorRowOffset = VideoBios::cursorPositionsOffset + 1;
constexpr uint8_t blinkEnableBit = 0x08;      // Attribute Mode Control bit 3

uint8_t* cellAt(Machine& m, int row, int column) {
    TextScreenSize size = textScreenSize(m);
    size_t at = (static_cast<size_t>(row) * size.columns + column) * 2;
    return &m.textMemory[at % textMemoryBytes];
}

void scrollUp(Machine& m) {
    TextScreenSize size = textScreenSize(m);
    for (int row = 1; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column) {
            uint8_t* from = cellAt(m, row, column);
            uint8_t* to = cellAt(m, row - 1, column);
            to[0] = from[0];
            to[1] = from[1];
        }
    }
    for (int column = 0; column < size.columns; ++column) {
        uint8_t* cell = cellAt(m, size.rows - 1, column);
        cell[0] = ' ';
        cell[1] = plainAttribute;
    }
}

}  // namespace

TextScreenSize textScreenSize(const Machine& m) {
    int columns = m.biosData[VideoBios::columnsOffset];
    int rows = m.biosData[VideoBios::textRowsLessOneOffset] + 1;
    if (columns <= 0 || columns > 132) columns = 80;
    if (rows <= 1 || rows > 60) rows = 25;
    return {columns, rows};
}

void textCursor(const Machine& m, int& row, int& column) {
    TextScreenSize size = textScreenSize(m);
    row = m.biosData[cursorRowOffset] % size.rows;
    column = m.biosData[cursorColumnOffset] % size.columns;
}

void writeTeletype(Machine& m, const char* text, size_t length) {
    if (m.screen.kind != ScreenKind::text) return;
    TextScreenSize size = textScreenSize(m);
    int row = 0, column = 0;
    textCursor(m, row, column);
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == bell) continue;
        if (c == carriageReturn) {
            column = 0;
        } else if (c == backspace) {
            if (column > 0) --column;
        } else if (c == lineFeed) {
            column = 0;
            ++row;
        } else {
            cellAt(m, row, column)[0] = c;
            if (++column == size.columns) {
                column = 0;
                ++row;
            }
        }
        if (row == size.rows) {
            scrollUp(m);
            row = size.rows - 1;
        }
    }
    m.biosData[cursorRowOffset] = static_cast<uint8_t>(row);
    m.biosData[cursorColumnOffset] = static_cast<uint8_t>(column);
}

TextCell textCellAt(const Machine& m, int row, int column) {
    TextScreenSize size = textScreenSize(m);
    size_t at = ((static_cast<size_t>(row) * size.columns + column) * 2) % textMemoryBytes;
    uint8_t attribute = m.textMemory[at + 1];
    TextCell cell{m.textMemory[at], {}, {}};
    fourBitColour(m, attribute & 0x0F, cell.foreground);
    bool blink = (m.attributes.reg(AttributeRegister::ModeControl) & blinkEnableBit) != 0;
    fourBitColour(m, static_cast<uint8_t>((attribute >> 4) & (blink ? 0x07 : 0x0F)), cell.background);
    return cell;
}

bool nineDotCharacters(const Machine& m) { return m.hasVgaRegisters(); }
