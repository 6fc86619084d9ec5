// SCREEN.COM, for the DOSBox suite: leaves the text screen as a DOS user may have it before
// GIFVIEW runs, or reports how GIFVIEW left it.
//   SCREEN 25     25 lines: 400 scan lines (on a VGA) and mode 3
//   SCREEN 83     mode 3 set with bit 7, so that video memory is kept
//   SCREEN 50     50 lines: 400 scan lines, mode 3 and the 8x8 font
//   SCREEN 43     43 lines: 350 scan lines, mode 3 and the 8x8 font
//   SCREEN 28     28 lines: 400 scan lines, mode 3 and the 8x14 font
// (A VGA BIOS keeps the scan lines chosen for every later text mode set.)
//   SCREEN CHECK  one line on standard output: "mode MM rows R font H unclean N", N being the
//                 count of cells of the screen that are not a blank in light grey on black
#include <stddef.h>
#include <stdint.h>

#include "../../src/platform/vga_registers.h"
#include "../../src/platform/video_bios.h"
#include "../../src/platform/dos/dos.h"
#include "standard_output.h"

namespace {

constexpr uint16_t textSegment = 0xB800;
constexpr uint8_t plainAttribute = 0x07;

// Appends value in decimal, or in two hex digits.
char* put(char* at, const char* label, uint16_t value, bool hex = false) {
    while (*label) *at++ = *label++;
    char digits[6];
    int n = 0;
    uint16_t base = hex ? 16 : 10;
    do {
        digits[n++] = "0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0 || (hex && n < 2));
    while (n > 0) *at++ = digits[--n];
    return at;
}

uint8_t dataByte(uint16_t offset) { return peekFar(VideoBios::dataAreaSegment, offset); }

void check() {
    uint8_t rows = static_cast<uint8_t>(dataByte(VideoBios::textRowsLessOneOffset) + 1);
    uint8_t columns = dataByte(0x4A);
    uint16_t unclean = 0;
    for (uint16_t cell = 0; cell < static_cast<uint16_t>(rows * columns); ++cell) {
        if (peekFar(textSegment, cell * 2) != ' ' || peekFar(textSegment, cell * 2 + 1) != plainAttribute)
            ++unclean;
    }
    char line[80];
    char* at = put(line, "mode ", biosGetVideoMode(), true);
    at = put(at, " rows ", rows);
    at = put(at, " font ", dataByte(VideoBios::characterHeightOffset));
    at = put(at, " unclean ", unclean);
    *at++ = '\r';
    *at++ = '\n';
    *at = 0;
    say(line);
}

}  // namespace

int main(int, char**) {
    const char* tail = programSegmentPrefix.commandTail;
    while (*tail == ' ') ++tail;
    if (tail[0] == 'C') {
        check();
    } else if (tail[0] == '2' && tail[1] == '5') {
        biosSelectScanLines(VideoBios::select400Lines);
        biosSetVideoMode(0x03);
    } else if (tail[0] == '8' && tail[1] == '3') {
        biosSetVideoMode(0x83);
    } else if (tail[0] == '5' && tail[1] == '0') {
        biosSelectScanLines(VideoBios::select400Lines);
        biosSetVideoMode(0x03);
        biosLoadTextFont(VideoBios::loadFont8x8);
    } else if (tail[0] == '4' && tail[1] == '3') {
        biosSelectScanLines(VideoBios::select350Lines);
        biosSetVideoMode(0x03);
        biosLoadTextFont(VideoBios::loadFont8x8);
    } else if (tail[0] == '2' && tail[1] == '8') {
        biosSelectScanLines(VideoBios::select400Lines);
        biosSetVideoMode(0x03);
        biosLoadTextFont(VideoBios::loadFont8x14);
    } else {
        say("usage: SCREEN 25|83|50|43|28|CHECK\r\n");
        return 1;
    }
    return 0;
}
