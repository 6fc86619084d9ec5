// One fuzz input as a made-up VESA BIOS and a GIF file: the program discovers the card's modes,
// picks one for the picture and draws through its window, packed or planar, A or B, moved by
// the window function or by 4F05h, in banks of any size the card gives. What the card is:
//
//   byte 0         bit 0: -b; bit 1: the mode list in the caller's block; bit 2: a 512-byte
//                  controller block; bit 3: 4F05h keeps the low 4 bits of the bank only
//   byte 1         the number of modes described, 1 to 4 (its value mod 4, plus 1)
//   bytes 2-65     four mode records of 16 bytes (below); those past the number are not used
//   bytes 66-      the GIF file
//
// A mode record: number (2 bytes, 100h plus the value mod 200h), width and height (2 bytes
// each, 1 plus the value mod 1600 and mod 1200), flags (bit 0 planar, 1 window A writable,
// 2 window B writable, 3 window A readable, 4 no window function, 5 status 014F, 6 no
// extended information), granularity and window size (a byte each: below F8h, 1 << (value
// mod 8) KB; from F8h on 0, 3, 48, 96, 127, 129, 255, 65535), padding of each line (a byte),
// two bytes of window segments (A000h or B000h by bit 0 of each) and four unused.
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "platform/host/adapter_model.h"
#include "program_harness.h"

namespace {

constexpr size_t recordBytes = 16;
constexpr size_t recordCount = 4;
constexpr size_t headerBytes = 2 + recordBytes * recordCount;
constexpr const char* target = "vesa_gif";

uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string hex(unsigned value) {
    char text[8];
    snprintf(text, sizeof text, "%X", value);
    return text;
}

unsigned windowKb(uint8_t code) {
    static const unsigned unusual[8] = {0, 3, 48, 96, 127, 129, 255, 65535};
    return code < 0xF8 ? 1u << (code % 8) : unusual[code - 0xF8];
}

uint16_t modeNumber(const uint8_t* record) { return static_cast<uint16_t>(0x100 + word(record) % 0x200); }

std::string modeText(const uint8_t* record) {
    uint8_t flags = record[6];
    bool planar = (flags & 1) != 0;
    std::string text = "mode " + hex(modeNumber(record)) + "\n";
    text += "resolution " + std::to_string(1 + word(record + 2) % 1600) + " " + std::to_string(1 + word(record + 4) % 1200) + "\n";
    if (planar) text += "model 3\nplanes 4\nbits 4\n";
    unsigned width = 1 + word(record + 2) % 1600;
    unsigned line = (planar ? (width + 7) / 8 : width) + record[9];
    text += "pitch " + std::to_string(line) + "\n";
    text += std::string("attributes ") + ((flags & 64) != 0 ? "19" : "1B") + "\n";
    unsigned a = ((flags & 2) != 0 ? 4 : 0) | ((flags & 8) != 0 ? 2 : 0) | 1;
    unsigned b = (flags & 4) != 0 ? 7 : 0;
    text += "window-a " + hex(a) + " " + ((record[10] & 1) != 0 ? "B000" : "A000") + "\n";
    text += "window-b " + hex(b) + " " + ((record[11] & 1) != 0 ? "B000" : "A000") + "\n";
    text += "granularity " + std::to_string(windowKb(record[7])) + "\n";
    text += "window-size " + std::to_string(windowKb(record[8])) + "\n";
    if ((flags & 16) != 0) text += "function none\n";
    if ((flags & 32) != 0) text += "status 014F\n";
    return text;
}

std::string cardText(const uint8_t* data) {
    std::string text = "adapter vga\nmemory 4096\nvesa 004F\n";
    if ((data[0] & 2) != 0) text += "mode-list block\n";
    if ((data[0] & 4) != 0) text += "controller-block 512\n";
    if ((data[0] & 8) != 0) text += "position-mask F\n";
    size_t modes = 1 + data[1] % recordCount;
    text += "modes";
    for (size_t i = 0; i < modes; ++i) text += " " + hex(modeNumber(data + 2 + i * recordBytes));
    text += "\n";
    for (size_t i = 0; i < modes; ++i) {
        const uint8_t* record = data + 2 + i * recordBytes;
        bool repeated = false;
        for (size_t k = 0; k < i; ++k) repeated = repeated || modeNumber(data + 2 + k * recordBytes) == modeNumber(record);
        if (!repeated) text += modeText(record);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzharness::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < headerBytes) return 0;
    std::string error;
    // A card the model cannot be (a window past the 64 KB it takes, say) is no input here:
    // the profile parser's own target tries those.
    if (!AdapterModel::resetWithProfileText(cardText(data), &error)) return 0;
    fuzzharness::runProgram(target, data + headerBytes, size - headerBytes, (data[0] & 1) != 0 ? "-b" : "");
    return 0;
}
