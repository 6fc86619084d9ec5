#include "terminal_painter.h"

#include "chafa_library.h"
#include "monitor_view.h"
#include "pc_characters.h"
#include "pc_font.h"
#include "platform/host/model/model_view.h"

namespace {

// A cell's size in pixels when the terminal tells none: a VGA's text cell.
constexpr int defaultCellWidth = 8;
constexpr int defaultCellHeight = 16;

void appendUtf8(std::string& out, uint32_t unicode) {
    if (unicode < 0x80) {
        out += static_cast<char>(unicode);
    } else if (unicode < 0x800) {
        out += static_cast<char>(0xC0 | (unicode >> 6));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else if (unicode < 0x10000) {
        out += static_cast<char>(0xE0 | (unicode >> 12));
        out += static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (unicode >> 18));
        out += static_cast<char>(0x80 | ((unicode >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((unicode >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unicode & 0x3F));
    }
}

int cellWidthOf(const TerminalSize& size) { return size.cellWidth > 0 ? size.cellWidth : defaultCellWidth; }
int cellHeightOf(const TerminalSize& size) { return size.cellHeight > 0 ? size.cellHeight : defaultCellHeight; }

}  // namespace

// The terminal's sequences, as libchafa writes them for it.
class Sequences {
public:
    Sequences(TerminalPainter& painter, std::string& out) : painter_(painter), out_(out) {}
    void colours(int32_t foreground, int32_t background) {
        ChafaTermInfo* info = painter_.sequences_;
        char* end = buffer_;
        switch (painter_.abilities_.colours) {
            case TerminalColours::direct:
                end = chafa().term_info_emit_set_color_fgbg_direct(info, buffer_, component(foreground, 16),
                                                                 component(foreground, 8), component(foreground, 0),
                                                                 component(background, 16), component(background, 8),
                                                                 component(background, 0));
                break;
            case TerminalColours::palette256:
                end = chafa().term_info_emit_set_color_fgbg_256(info, buffer_, static_cast<guint8>(foreground),
                                                              static_cast<guint8>(background));
                break;
            case TerminalColours::sixteen:
                end = chafa().term_info_emit_set_color_fgbg_16(info, buffer_, static_cast<guint8>(foreground),
                                                             static_cast<guint8>(background));
                break;
            case TerminalColours::none:
                break;
        }
        out_.append(buffer_, static_cast<size_t>(end - buffer_));
    }
    void moveTo(int column, int row) {
        put(chafa().term_info_emit_cursor_to_pos(painter_.sequences_, buffer_, static_cast<guint>(column),
                                               static_cast<guint>(row)));
    }
    // Everything blank, in black where the terminal has colours.
    void clear() {
        if (painter_.imageShown_ && painter_.abilities_.pixels == TerminalPixels::kitty) out_ += kittyDeleteAll;
        put(chafa().term_info_emit_reset_attributes(painter_.sequences_, buffer_));
        const uint8_t black[3] = {0, 0, 0};
        int32_t blank = terminalColour(painter_.abilities_.colours, black);
        colours(blank, blank);
        put(chafa().term_info_emit_clear(painter_.sequences_, buffer_));
    }
    void cursor(bool shown) {
        if (shown == painter_.cursorShown_) return;
        painter_.cursorShown_ = shown;
        put(shown ? chafa().term_info_emit_enable_cursor(painter_.sequences_, buffer_)
                  : chafa().term_info_emit_disable_cursor(painter_.sequences_, buffer_));
    }

private:
    static guint8 component(int32_t rgb, int shift) { return static_cast<guint8>((rgb >> shift) & 0xFF); }
    void put(char* end) { out_.append(buffer_, static_cast<size_t>(end - buffer_)); }
    TerminalPainter& painter_;
    std::string& out_;
    char buffer_[CHAFA_TERM_SEQ_LENGTH_MAX * 2];
};

void TerminalPainter::use(const TerminalAbilities& abilities, ChafaTermInfo* sequences) {
    abilities_ = abilities;
    sequences_ = sequences;
}

void TerminalPainter::prepare(const TerminalSize& size) {
    RgbImage black;
    black.width = black.height = 1;
    black.pixels.assign(3, 0);
    if (abilities_.pixels == TerminalPixels::characters) {
        std::vector<TerminalCell> cells;
        pictureCells(black, abilities_.colours, size.columns, size.rows, size.cellAspect(), cells);
    } else {
        TerminalImage image;
        pictureImage(black, abilities_.pixels, sequences_, size.columns, size.rows, cellWidthOf(size),
                     cellHeightOf(size), image);
    }
}

void TerminalPainter::forget() {
    drawnColumns_ = 0;
    cursorShown_ = false;
}

// The text screen as text, centred, what does not fit cut off; where its cursor is shown.
void TerminalPainter::textCells(const Machine& m, const TerminalSize& size, int& cursorColumn, int& cursorRow) {
    TerminalColours colours = abilities_.colours;
    const uint8_t black[3] = {0, 0, 0};
    int32_t blank = terminalColour(colours, black);
    cells_.assign(static_cast<size_t>(size.columns) * size.rows, TerminalCell{' ', blank, blank});
    TextScreenSize text = textScreenSize(m);
    int left = size.columns > text.columns ? (size.columns - text.columns) / 2 : 0;
    int top = size.rows > text.rows ? (size.rows - text.rows) / 2 : 0;
    for (int row = 0; row < text.rows && top + row < size.rows; ++row) {
        for (int column = 0; column < text.columns && left + column < size.columns; ++column) {
            TextCell pc = textCellAt(m, row, column);
            TerminalCell& cell = cells_[static_cast<size_t>(top + row) * size.columns + left + column];
            cell.unicode = pc.character == 0 ? ' ' : unicodeOfPcCharacter(pc.character);
            cell.foreground = terminalColour(colours, pc.foreground);
            cell.background = terminalColour(colours, pc.background);
        }
    }
    int row = 0, column = 0;
    textCursor(m, row, column);
    cursorColumn = left + column;
    cursorRow = top + row;
}

// Only the cells that changed since the last picture, unless the size changed or an image
// was shown.
void TerminalPainter::drawCells(const TerminalSize& size, std::string& out) {
    int columns = size.columns, rows = size.rows;
    bool whole = columns != drawnColumns_ || rows != drawnRows_ || imageShown_;
    Sequences sequences(*this, out);
    if (whole) sequences.clear();
    imageShown_ = false;
    const TerminalCell* last = nullptr;
    for (int row = 0; row < rows; ++row) {
        bool placed = false;
        for (int column = 0; column < columns; ++column) {
            size_t i = static_cast<size_t>(row) * columns + column;
            const TerminalCell& cell = cells_[i];
            if (!whole && cell == drawn_[i]) {
                placed = false;
                continue;
            }
            if (!placed) sequences.moveTo(column, row);
            placed = true;
            if (last == nullptr || last->foreground != cell.foreground || last->background != cell.background) {
                sequences.colours(cell.foreground, cell.background);
            }
            appendUtf8(out, cell.unicode);
            last = &cell;
        }
    }
    drawn_ = cells_;
    drawnColumns_ = columns;
    drawnRows_ = rows;
}

// A new image over the last one; a screen cleared first when its size changed.
void TerminalPainter::drawImage(const TerminalSize& size, std::string& out) {
    Sequences sequences(*this, out);
    bool whole = size.columns != drawnColumns_ || size.rows != drawnRows_ || !imageShown_;
    if (whole) {
        sequences.clear();
    } else if (abilities_.pixels == TerminalPixels::kitty) {
        out += kittyDeleteAll;
    }
    sequences.moveTo(image_.place.x, image_.place.y);
    out += image_.bytes;
    imageShown_ = true;
    drawn_.clear();
    drawnColumns_ = size.columns;
    drawnRows_ = size.rows;
}

void TerminalPainter::showPicture(const TerminalSize& size, std::string& out) {
    // A screen of one colour, as every picture starts, goes out as cells even where the
    // terminal takes images, which cost it far more.
    bool cells = abilities_.pixels == TerminalPixels::characters ||
                 (abilities_.colours != TerminalColours::none && pictureOfOneColour(picture_));
    if (cells) {
        pictureCells(picture_, abilities_.colours, size.columns, size.rows, size.cellAspect(), cells_);
        drawCells(size, out);
    } else {
        pictureImage(picture_, abilities_.pixels, sequences_, size.columns, size.rows, cellWidthOf(size),
                     cellHeightOf(size), image_);
        drawImage(size, out);
    }
}

void TerminalPainter::paint(const Machine& m, const TerminalSize& size, std::string& out) {
    if (screenLayout(m).kind == ScreenKind::text) {
        int cursorColumn = 0, cursorRow = 0;
        textCells(m, size, cursorColumn, cursorRow);
        drawCells(size, out);
        Sequences sequences(*this, out);
        // The cursor shows where the next character would go, as on the PC's text screen.
        bool onScreen = cursorColumn < size.columns && cursorRow < size.rows;
        if (onScreen) sequences.moveTo(cursorColumn, cursorRow);
        sequences.cursor(onScreen);
    } else {
        static const PcFont noFont;
        monitorPicture(m, noFont, picture_);
        Sequences(*this, out).cursor(false);
        showPicture(size, out);
    }
}
