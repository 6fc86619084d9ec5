// The screen painted on the terminal: text modes as text in the PC's colours with the cursor
// where the BIOS has it, graphics modes as cells or an image; only the cells that changed
// since the last picture, where the terminal allows.
#pragma once

#include <string>
#include <vector>

#include "screen_render.h"
#include "terminal_abilities.h"
#include "terminal_enquiry.h"
#include "terminal_picture.h"

struct Machine;

class TerminalPainter {
public:
    // The terminal's abilities and its control sequences, as libchafa writes them for it.
    void use(const TerminalAbilities& abilities, ChafaTermInfo* sequences);
    // libchafa's canvas for this terminal made before the first picture, which is then drawn
    // as fast as the ones after it.
    void prepare(const TerminalSize& size);
    // Everything is drawn again with the next picture.
    void forget();
    // The bytes that bring the terminal from the last picture to this screen.
    void paint(const Machine& m, const TerminalSize& size, std::string& out);

private:
    friend class Sequences;
    void textCells(const Machine& m, const TerminalSize& size, int& cursorColumn, int& cursorRow);
    void drawCells(const TerminalSize& size, std::string& out);
    void drawImage(const TerminalSize& size, std::string& out);
    void showPicture(const TerminalSize& size, std::string& out);

    TerminalAbilities abilities_;
    ChafaTermInfo* sequences_ = nullptr;
    std::vector<TerminalCell> drawn_;
    int drawnColumns_ = 0;
    int drawnRows_ = 0;
    bool imageShown_ = false;
    bool cursorShown_ = false;
    RgbImage picture_;
    std::vector<TerminalCell> cells_;
    TerminalImage image_;
};
