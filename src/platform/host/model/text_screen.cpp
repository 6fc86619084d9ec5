// The BIOS teletype into text memory, and the text screen as colours and pixels.
#include "text_screen.h"

#include "default_palettes.h"
#include "platform/vga_registers.h"

namespace {

constexpr uint8_t bell = 7;
constexpr uint8_t backspace = 8;
constexpr uint8_t lineFeed = 10;
constexpr uint8_t carriageReturn = 13;
constexpr uint8_t plainAttribute = 0x07;
constexpr uint8_t cursorColumnOffset = 0x50;  // page 0: column, then row
constexpr uint8_t cursorRowOffset = 0x51;
constexpr uint8_t blinkEnableBit = 0x08;      // Attribute Mode Control bit 3
constexpr uint8_t lineGraphicsFirst = 0xC0;
constexpr uint8_t lineGraphicsLast = 0xDF;
constexpr int cellWidthVga = 9;

const uint16_t pcToUnicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The count of mode sets the cursor was last placed after.
uint32_t modeSetsSeen = 0;

uint32_t modeSets(const Machine& m) {
    uint32_t count = 0;
    for (uint16_t function : {VideoBios::setVideoMode, Vbe::setMode}) {
        auto found = m.biosCalls.find(function);
        if (found != m.biosCalls.end()) count += found->second;
    }
    return count;
}

void colourOf(const Machine& m, uint8_t pixel, uint8_t rgb[3]) {
    if (!m.hasVgaRegisters()) {
        uint8_t value = m.attributes.palette(pixel);
        for (int c = 0; c < 3; ++c) rgb[c] = egaComponentTo8Bits(value, c);
        return;
    }
    const DacColour& colour = m.dac.entries[m.attributes.dacIndex(pixel)];
    rgb[0] = dacLevelTo8Bits(colour.red);
    rgb[1] = dacLevelTo8Bits(colour.green);
    rgb[2] = dacLevelTo8Bits(colour.blue);
}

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
    if (modeSets(m) != modeSetsSeen) row = column = 0;
}

void writeTeletype(Machine& m, const char* text, size_t length) {
    if (m.screen.kind != ScreenKind::text) return;
    TextScreenSize size = textScreenSize(m);
    int row = 0, column = 0;
    textCursor(m, row, column);
    modeSetsSeen = modeSets(m);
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
    colourOf(m, attribute & 0x0F, cell.foreground);
    bool blink = (m.attributes.reg(AttributeRegister::ModeControl) & blinkEnableBit) != 0;
    colourOf(m, static_cast<uint8_t>((attribute >> 4) & (blink ? 0x07 : 0x0F)), cell.background);
    return cell;
}

void textScreenPixels(const Machine& m, const PcFont& font, int& width, int& height) {
    TextScreenSize size = textScreenSize(m);
    width = size.columns * (m.hasVgaRegisters() ? cellWidthVga : font.width);
    height = size.rows * font.height;
}

void renderTextScreen(const Machine& m, const PcFont& font, RgbImage& image) {
    TextScreenSize size = textScreenSize(m);
    int cellWidth = m.hasVgaRegisters() ? cellWidthVga : font.width;
    int cellHeight = font.height;
    textScreenPixels(m, font, image.width, image.height);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    int cursorRow = 0, cursorColumn = 0;
    textCursor(m, cursorRow, cursorColumn);
    for (int row = 0; row < size.rows; ++row) {
        for (int column = 0; column < size.columns; ++column) {
            TextCell cell = textCellAt(m, row, column);
            bool lineGraphics = cell.character >= lineGraphicsFirst && cell.character <= lineGraphicsLast;
            bool cursorHere = row == cursorRow && column == cursorColumn;
            for (int y = 0; y < cellHeight; ++y) {
                uint8_t* out = &image.pixels[((static_cast<size_t>(row) * cellHeight + y) * image.width +
                                              static_cast<size_t>(column) * cellWidth) * 3];
                bool cursorLine = cursorHere && y >= cellHeight - 3 && y < cellHeight - 1;
                for (int x = 0; x < cellWidth; ++x) {
                    int fontX = x < font.width ? x : (lineGraphics ? font.width - 1 : -1);
                    bool on = cursorLine || (fontX >= 0 && font.lit(cell.character, fontX, y));
                    const uint8_t* colour = on ? cell.foreground : cell.background;
                    *out++ = colour[0];
                    *out++ = colour[1];
                    *out++ = colour[2];
                }
            }
        }
    }
}

uint16_t unicodeOfPcCharacter(uint8_t character) { return pcToUnicode[character]; }

bool pcCharacterOfUnicode(uint32_t unicode, uint8_t& character) {
    if (unicode < 0x80) {
        character = static_cast<uint8_t>(unicode);
        return true;
    }
    for (int c = 1; c < 256; ++c) {
        if (pcToUnicode[c] == unicode) {
            character = static_cast<uint8_t>(c);
            return true;
        }
    }
    return false;
}
