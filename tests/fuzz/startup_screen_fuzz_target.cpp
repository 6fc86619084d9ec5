// One fuzz input as the screen the program is started on and a GIF file. The screen is set
// up as DOS's MODE command or another program leaves it: a number of scan lines, a mode (with
// bit 7, keeping video memory, or not), a ROM font. However the run goes, it ends on the
// start-up mode without bit 7, and a text screen of 28, 43 or 50 rows comes back with its
// rows and its font.
//
//   byte 0   bits 0-1: adapter (svga, vga, ega, svga); bit 2: -b; bit 3: -e; bit 4: -v
//   byte 1   the mode: bits 0-6 one of the BIOS's modes (the value mod 20h), bit 7 kept
//   byte 2   bits 0-1: scan lines selected first (none, 200, 350, 400); bits 2-3: the font
//            loaded after the mode (none, 8x14, 8x8, 8x8)
//   bytes 3- the GIF file
#include <stdint.h>

#include <string>

#include "platform/host/adapter_model.h"
#include "platform/video_bios.h"
#include "program_harness.h"

namespace {

constexpr const char* target = "startup_screen";
constexpr size_t headerBytes = 3;
const char* const adapters[4] = {"svga", "vga", "ega", "svga"};
constexpr uint8_t select200Lines = 0;

struct TextScreen {
    uint8_t mode, rows, fontHeight;
};

TextScreen screenNow() {
    uint8_t rows = AdapterModel::peekFar({VideoBios::textRowsLessOneOffset, VideoBios::dataAreaSegment});
    return {static_cast<uint8_t>(biosGetVideoMode() & ~VideoBios::dontClearMemory), static_cast<uint8_t>(rows + 1),
            AdapterModel::peekFar({VideoBios::characterHeightOffset, VideoBios::dataAreaSegment})};
}

bool isTextMode(uint8_t mode) { return mode <= 3 || mode == 7; }

void setUpScreen(uint8_t modeByte, uint8_t screenByte) {
    static const uint8_t scanLines[3] = {select200Lines, VideoBios::select350Lines, VideoBios::select400Lines};
    static const uint16_t fonts[3] = {VideoBios::loadFont8x14, VideoBios::loadFont8x8, VideoBios::loadFont8x8};
    if ((screenByte & 3) != 0) biosSelectScanLines(scanLines[(screenByte & 3) - 1]);
    biosSetVideoMode(static_cast<uint8_t>((modeByte & 0x1F) | (modeByte & VideoBios::dontClearMemory)));
    if ((screenByte >> 2 & 3) != 0) biosLoadTextFont(fonts[(screenByte >> 2 & 3) - 1]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzharness::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < headerBytes) return 0;
    if (!AdapterModel::reset(adapters[data[0] & 3])) fuzzharness::fail(target, "no such adapter");
    setUpScreen(data[1], data[2]);
    TextScreen before = screenNow();
    std::string options = "-";
    if (data[0] & 4) options += 'b';
    if (data[0] & 8) options += 'e';
    if (data[0] & 16) options += 'v';
    fuzzharness::runProgram(target, data + headerBytes, size - headerBytes, options.size() > 1 ? options : "");
    TextScreen after = screenNow();
    bool moreRows = before.rows == 28 || before.rows == 43 || before.rows == 50;
    if (isTextMode(before.mode) && moreRows && (after.rows != before.rows || after.fontHeight != before.fontHeight)) {
        fuzzharness::fail(target, "a text screen of " + std::to_string(before.rows) + " rows in the " +
                                      std::to_string(before.fontHeight) + "-line font came back with " +
                                      std::to_string(after.rows) + " rows in the " + std::to_string(after.fontHeight) +
                                      "-line font (mode " + std::to_string(before.mode) + ")");
    }
    return 0;
}
