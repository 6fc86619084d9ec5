// What a mode set leaves behind: the registers' defaults, the default colours, cleared or
// kept memory, the BIOS data area, and the modes each card refuses.
#include <gtest/gtest.h>

#include "model_helpers.h"
#include "platform/host/model/text_screen.h"
#include "platform/host/running_machine.h"

namespace {

void dirtyTheRegisters() {
    setGraphics(GraphicsRegister::GraphicsMode, 0x03);
    setGraphics(GraphicsRegister::BitMask, 0x01);
    setGraphics(GraphicsRegister::DataRotate, 0x1B);
    setGraphics(GraphicsRegister::SetReset, 0x0F);
    setGraphics(GraphicsRegister::EnableSetReset, 0x0F);
    setGraphics(GraphicsRegister::ReadMapSelect, 0x02);
    setSequencer(SequencerRegister::MapMask, 0x02);
}

struct ModeDefaults {
    const char* profile;
    uint8_t mode;
    uint8_t graphicsMode;
    uint8_t memoryMode;
};

const ModeDefaults modeDefaults[] = {
    {"vga", 0x12, 0x00, 0x06},
    {"vga", 0x10, 0x00, 0x06},
    {"vga", 0x13, 0x40, 0x0E},
    {"ega", 0x10, 0x00, 0x06},
};

TEST(ModeSet, ResetsGraphicsControllerAndSequencer) {
    for (const ModeDefaults& c : modeDefaults) {
        AdapterModel::reset(c.profile);
        biosSetVideoMode(c.mode);
        dirtyTheRegisters();
        biosSetVideoMode(c.mode);
        SCOPED_TRACE(testing::Message() << c.profile << " mode " << std::hex << int(c.mode));
        EXPECT_EQ(AdapterModel::currentMode(), c.mode);
        EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::GraphicsMode), c.graphicsMode);
        EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::BitMask), 0xFF);
        EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::DataRotate), 0x00);
        EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::SetReset), 0x00);
        EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::EnableSetReset), 0x00);
        EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::ReadMapSelect), 0x00);
        EXPECT_EQ(AdapterModel::sequencerRegister(SequencerRegister::MapMask), 0x0F);
        EXPECT_EQ(AdapterModel::sequencerRegister(SequencerRegister::MemoryMode), c.memoryMode);
    }
}

const uint8_t sixteenColourPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

TEST(ModeSet, SixteenColourModesLoadTheEgaPaletteAndItsSixtyFourColours) {
    for (uint8_t mode : {0x10, 0x12}) {
        AdapterModel::reset("svga");
        biosSetVideoMode(mode);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(AdapterModel::paletteRegister(i), sixteenColourPalette[i]);
        EXPECT_EQ(AdapterModel::paletteRegister(16), 0x00);
        // DAC entry n is the EGA colour rgbRGB = n, each step 15h.
        const struct { int index; uint8_t r, g, b; } dac[] = {
            {0x00, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0x2A}, {0x07, 0x2A, 0x2A, 0x2A},
            {0x08, 0x00, 0x00, 0x15}, {0x14, 0x2A, 0x15, 0x00}, {0x24, 0x3F, 0x00, 0x00},
            {0x38, 0x15, 0x15, 0x15}, {0x3F, 0x3F, 0x3F, 0x3F},
        };
        for (const auto& e : dac) {
            DacColour c = AdapterModel::dacEntry(e.index);
            EXPECT_EQ(c.red, e.r) << "entry " << e.index;
            EXPECT_EQ(c.green, e.g) << "entry " << e.index;
            EXPECT_EQ(c.blue, e.b) << "entry " << e.index;
        }
    }
}

TEST(ModeSet, Mode13hLoadsTheStandardVgaColours) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    const struct { int index; uint8_t r, g, b; } dac[] = {
        {0x06, 0x2A, 0x15, 0x00},  // the 16 CGA colours first
        {0x0F, 0x3F, 0x3F, 0x3F},
        {0x10, 0x00, 0x00, 0x00},  // a grey ramp
        {0x17, 0x18, 0x18, 0x18}, {0x1F, 0x3F, 0x3F, 0x3F},
        {0x20, 0x00, 0x00, 0x3F},  // the bright ring starts at blue
        {0x28, 0x3F, 0x00, 0x00}, {0x2C, 0x3F, 0x3F, 0x00}, {0x30, 0x00, 0x3F, 0x00},
        {0x37, 0x00, 0x10, 0x3F},
        {0x50, 0x2D, 0x2D, 0x3F},  // the pale bright ring
        {0x68, 0x00, 0x00, 0x1C},  // the middle intensity
        {0xB0, 0x00, 0x00, 0x10},  // the dark rings
        {0xF7, 0x0B, 0x0C, 0x10},
        {0xF8, 0x00, 0x00, 0x00},  // the last eight are black
        {0xFF, 0x00, 0x00, 0x00},
    };
    for (const auto& e : dac) {
        DacColour c = AdapterModel::dacEntry(e.index);
        EXPECT_EQ(c.red, e.r) << "entry " << e.index;
        EXPECT_EQ(c.green, e.g) << "entry " << e.index;
        EXPECT_EQ(c.blue, e.b) << "entry " << e.index;
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(AdapterModel::paletteRegister(i), i);
}

TEST(ModeSet, ClearsVideoMemoryUnlessAlBit7) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    farWriteByte(at(0xA000, 100), 0x42);
    biosSetVideoMode(0x93);
    EXPECT_EQ(AdapterModel::peekLinear(100), 0x42);
    EXPECT_EQ(biosGetVideoMode(), 0x93);
    EXPECT_EQ(farReadByte(at(0x0040, 0x0087)) & 0x80, 0x80);

    biosSetVideoMode(0x13);
    EXPECT_EQ(AdapterModel::peekLinear(100), 0x00);
    EXPECT_EQ(biosGetVideoMode(), 0x13);
    EXPECT_EQ(farReadByte(at(0x0040, 0x0087)), 0x60);
}

TEST(ModeSet, BiosDataAreaFollowsTheMode) {
    AdapterModel::reset("vga");
    EXPECT_EQ(farReadByte(at(0x0040, 0x0049)), 0x03);
    biosSetVideoMode(0x12);
    EXPECT_EQ(farReadByte(at(0x0040, 0x0049)), 0x12);
    EXPECT_EQ(farReadByte(at(0x0040, 0x004A)), 80);
    biosSetVideoMode(0x13);
    EXPECT_EQ(farReadByte(at(0x0040, 0x004A)), 40);
}

struct Acceptance {
    const char* profile;
    uint8_t mode;
    bool accepted;
};

// As DOSBox's machines answer: the EGA has no 12h or 13h, the CGA no EGA modes at all.
const Acceptance acceptance[] = {
    {"svga", 0x10, true},  {"svga", 0x12, true},  {"svga", 0x13, true},
    {"vga", 0x10, true},   {"vga", 0x12, true},   {"vga", 0x13, true},
    {"ega", 0x10, true},   {"ega", 0x12, false},  {"ega", 0x13, false},
    {"ega128", 0x10, true}, {"ega-mono", 0x10, true},
    {"none", 0x10, false}, {"none", 0x12, false}, {"none", 0x13, false},
    {"vga", 0x6A, false},  {"vga", 0x11, false},
};

TEST(ModeSet, RefusedModesLeaveTheModeInForce) {
    for (const Acceptance& c : acceptance) {
        AdapterModel::reset(c.profile);
        farWriteByte(at(0xB800, 0), 'x');
        biosSetVideoMode(c.mode);
        SCOPED_TRACE(testing::Message() << c.profile << " mode " << std::hex << int(c.mode));
        EXPECT_EQ(biosGetVideoMode(), c.accepted ? c.mode : 0x03);
        EXPECT_EQ(AdapterModel::currentMode(), c.accepted ? c.mode : 0x03);
        if (!c.accepted) EXPECT_EQ(farReadByte(at(0xB800, 0)), 'x');
    }
}

// The cursor a message after a picture starts from: home after every mode set, the power-on
// of a new machine included, whatever the teletype wrote before it.
TEST(ModeSet, PutsTheCursorHome) {
    for (const char* profile : {"vga", "ega", "none"}) {
        AdapterModel::reset(profile);
        Machine& m = machine();
        writeTeletype(m, "Cannot open file a.gif\nab", 25);
        int row = -1, column = -1;
        textCursor(m, row, column);
        EXPECT_EQ(row, 1) << profile;
        EXPECT_EQ(column, 2) << profile;
        biosSetVideoMode(0x03);
        textCursor(m, row, column);
        EXPECT_EQ(row, 0) << profile;
        EXPECT_EQ(column, 0) << profile;
        writeTeletype(m, "x", 1);
        textCursor(m, row, column);
        EXPECT_EQ(column, 1) << profile;
        AdapterModel::reset(profile);
        textCursor(m, row, column);
        EXPECT_EQ(row, 0) << profile << " after power-on";
        EXPECT_EQ(column, 0) << profile << " after power-on";
    }
}

TEST(ModeSet, TextModeComesBackCleared) {
    AdapterModel::reset("vga");
    farWriteByte(at(0xB800, 0), 'A');
    biosSetVideoMode(0x12);
    biosSetVideoMode(0x03);
    EXPECT_EQ(farReadByte(at(0xB800, 0)), ' ');
    EXPECT_EQ(farReadByte(at(0xB800, 1)), 0x07);
}

TEST(PaletteCalls, PaletteRegistersAndOverscanFromOneCall) {
    AdapterModel::reset("ega");
    biosSetVideoMode(0x10);
    uint8_t registers[17];
    for (int i = 0; i < 17; ++i) registers[i] = static_cast<uint8_t>(0x3F - i);
    biosSetPaletteRegisters(registers);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(AdapterModel::paletteRegister(i), 0x3F - i);
    EXPECT_EQ(AdapterModel::biosCalls(VideoBios::setPaletteRegisters), 1u);
}

TEST(PaletteCalls, DacBlockKeepsSixBitsAndTheEgaHasNoDac) {
    uint8_t colours[768];
    for (int i = 0; i < 768; ++i) colours[i] = static_cast<uint8_t>(i);
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    biosSetDacBlock(colours);
    EXPECT_EQ(AdapterModel::dacEntry(1).red, 3);
    EXPECT_EQ(AdapterModel::dacEntry(100).green, (301 & 0x3F));
    EXPECT_EQ(AdapterModel::dacEntry(255).blue, (767 & 0x3F));

    AdapterModel::reset("ega");
    biosSetVideoMode(0x10);
    DacColour before = AdapterModel::dacEntry(1);
    biosSetDacBlock(colours);
    EXPECT_EQ(AdapterModel::dacEntry(1).red, before.red);
}

TEST(PaletteCalls, DacAndAttributePortsAsAProgramWritesThem) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x12);
    DacColour before = AdapterModel::dacEntry(5);
    portOut16(VgaPort::dacWriteIndex, 0x6005);  // entry 5, then red 60h: six bits are kept
    EXPECT_EQ(AdapterModel::dacEntry(5).red, 0x20);
    EXPECT_EQ(AdapterModel::dacEntry(5).green, before.green);
    // Index 2 then value 3Ch through the attribute controller's flip-flop.
    portOut16(VgaPort::attributeController, 0x3C02);
    EXPECT_EQ(AdapterModel::paletteRegister(2), 0x3C);
}

}  // namespace
