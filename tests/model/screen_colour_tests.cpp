// The colours a snapshot shows: the DAC's 6 bits widened to 8, the EGA's rgbRGB lines, and
// the 16-colour path through the palette registers into the DAC.
#include <gtest/gtest.h>

#include "model_helpers.h"
#include "platform/host/model/model_view.h"
#include "platform/host/running_machine.h"

namespace {

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

Rgb pixel(int x, int y) {
    RgbImage image;
    EXPECT_TRUE(AdapterModel::renderScreen(image));
    size_t i = (static_cast<size_t>(y) * image.width + x) * 3;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

// Sets palette register `index` to `value` through the BIOS, the others to the identity.
void setPaletteRegister(int index, uint8_t value) {
    uint8_t registers[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
    registers[index] = value;
    biosSetPaletteRegisters(registers);
}

// Colours pixel (0, 0) of a planar mode with a 4-bit colour.
void paintFirstPixel(uint8_t colour) {
    setGraphics(GraphicsRegister::GraphicsMode, graphicsWriteMode2);
    setGraphics(GraphicsRegister::BitMask, 0x80);
    farReadByte(at(0xA000, 0));
    farWriteByte(at(0xA000, 0), colour);
}

TEST(ScreenColours, DacLevelsWidenAsDosBoxCapturesThem) {
    const struct { uint8_t level; int shown; } levels[] = {
        {0, 0}, {1, 4}, {2, 8}, {31, 125}, {32, 130}, {62, 251}, {63, 255},
    };
    AdapterModel::reset("svga");
    biosSetVideoMode(0x13);
    uint8_t colours[768] = {};
    for (int i = 0; i < 7; ++i) {
        colours[3 * i] = levels[i].level;
        colours[3 * i + 1] = levels[6 - i].level;
        colours[3 * i + 2] = levels[i].level;
        farWriteByte(at(0xA000, static_cast<uint16_t>(i)), static_cast<uint8_t>(i));
    }
    biosSetDacBlock(colours);
    for (int i = 0; i < 7; ++i) {
        Rgb c = pixel(i, 0);
        EXPECT_EQ(c.red, levels[i].shown) << "level " << int(levels[i].level);
        EXPECT_EQ(c.green, levels[6 - i].shown);
        EXPECT_EQ(c.blue, levels[i].shown);
    }
}

struct EgaColour {
    uint8_t value;
    Rgb shown;
};

// DOSBox's ega machine in mode 10h, and its svga_s3 with the default DAC: the same 64 colours.
const EgaColour egaColours[] = {
    {0x00, {0, 0, 0}},      {0x01, {0, 0, 170}},    {0x02, {0, 170, 0}},   {0x04, {170, 0, 0}},
    {0x06, {170, 170, 0}},  {0x07, {170, 170, 170}}, {0x08, {0, 0, 85}},   {0x14, {170, 85, 0}},
    {0x24, {255, 0, 0}},    {0x38, {85, 85, 85}},   {0x3F, {255, 255, 255}}, {0x2D, {255, 0, 255}},
};

TEST(ScreenColours, EgaPaletteRegistersDriveTheMonitorDirectly) {
    for (const char* profile : {"ega", "svga"}) {
        for (const EgaColour& c : egaColours) {
            AdapterModel::reset(profile);
            biosSetVideoMode(0x10);
            setPaletteRegister(1, c.value);
            paintFirstPixel(1);
            EXPECT_EQ(pixel(0, 0), c.shown) << profile << " value " << std::hex << int(c.value);
        }
    }
}

TEST(ScreenColours, VgaSixteenColourPixelsGoThroughPaletteThenDac) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x12);
    paintFirstPixel(6);
    EXPECT_EQ(pixel(0, 0), (Rgb{170, 85, 0}));  // palette register 6 holds 14h
    EXPECT_EQ(pixel(1, 0), (Rgb{0, 0, 0}));

    // The viewer's way: identity palette registers, then its own DAC entries.
    uint8_t colours[768] = {};
    colours[6 * 3] = 63;
    colours[6 * 3 + 2] = 32;
    setPaletteRegister(6, 6);
    biosSetDacBlock(colours);
    EXPECT_EQ(pixel(0, 0), (Rgb{255, 0, 130}));
}

TEST(ScreenColours, ColorSelectSuppliesTheHighDacBits) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x12);
    paintFirstPixel(1);
    uint8_t colours[768] = {};
    colours[0x91 * 3 + 1] = 63;  // entry 91h: 10b from Color Select bits 2-3, 01b from bits 0-1
    biosSetDacBlock(colours);
    setPaletteRegister(1, 0x01);
    portOut16(VgaPort::attributeController,
              static_cast<uint16_t>(static_cast<uint8_t>(AttributeRegister::ColorSelect) | (0x09 << 8)));
    portOut16(VgaPort::attributeController,
              static_cast<uint16_t>(static_cast<uint8_t>(AttributeRegister::ModeControl) | (0x81 << 8)));
    EXPECT_EQ(pixel(0, 0), (Rgb{0, 255, 0}));
}

TEST(ScreenColours, ColourPlaneEnableMasksPlanes) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x12);
    paintFirstPixel(0x0F);
    portOut16(VgaPort::attributeController,
              static_cast<uint16_t>(static_cast<uint8_t>(AttributeRegister::ColorPlaneEnable) | (0x01 << 8)));
    EXPECT_EQ(pixel(0, 0), (Rgb{0, 0, 170}));
}

// The text screen's colours take the same path as a planar pixel's: a cleared plane 3 takes
// the intensity away from a bright white attribute on either card.
TEST(ScreenColours, ColourPlaneEnableMasksTextAttributes) {
    for (const char* profile : {"ega", "vga"}) {
        AdapterModel::reset(profile);
        farWriteByte(at(0xB800, 0), 'A');
        farWriteByte(at(0xB800, 1), 0x1F);
        portOut16(VgaPort::attributeController,
                  static_cast<uint16_t>(static_cast<uint8_t>(AttributeRegister::ColorPlaneEnable) | (0x07 << 8)));
        TextCell cell = textCellAt(machine(), 0, 0);
        Rgb foreground{cell.foreground[0], cell.foreground[1], cell.foreground[2]};
        Rgb background{cell.background[0], cell.background[1], cell.background[2]};
        EXPECT_EQ(foreground, (Rgb{170, 170, 170})) << profile;
        EXPECT_EQ(background, (Rgb{0, 0, 170})) << profile;
    }
}

TEST(ScreenColours, SnapshotsHaveTheModesResolutionAndNoneInText) {
    const struct { const char* profile; uint16_t mode; int width, height; } sizes[] = {
        {"vga", 0x13, 320, 200}, {"vga", 0x12, 640, 480}, {"ega", 0x10, 640, 350},
        {"svga", 0x101, 640, 480}, {"svga", 0x105, 1024, 768}, {"svga", 0x102, 800, 600},
    };
    for (const auto& s : sizes) {
        AdapterModel::reset(s.profile);
        if (s.mode < 0x100) {
            biosSetVideoMode(static_cast<uint8_t>(s.mode));
        } else {
            vesaSetMode(s.mode);
        }
        RgbImage image;
        ASSERT_TRUE(AdapterModel::renderScreen(image)) << std::hex << s.mode;
        EXPECT_EQ(image.width, s.width);
        EXPECT_EQ(image.height, s.height);
        EXPECT_EQ(image.pixels.size(), static_cast<size_t>(s.width) * s.height * 3);
    }
    AdapterModel::reset("vga");
    RgbImage image;
    EXPECT_FALSE(AdapterModel::renderScreen(image));
}

TEST(ScreenColours, BankedPackedModeShowsLinearMemory) {
    AdapterModel::reset("svga");
    vesaSetMode(0x101);
    // Screen row 102 starts at 65280: its pixel 300 lies in bank 1 at offset 44.
    vesaWindowInterrupt(0, 1);
    farWriteByte(at(0xA000, 44), 0x28);
    EXPECT_EQ(pixel(300, 102), (Rgb{255, 0, 0}));
}

TEST(ScreenColours, DirectColourModesDecodeTheirFields) {
    AdapterModel::reset("svga");
    vesaSetMode(0x111);  // 5-6-5
    farWriteByte(at(0xA000, 0), 0x1F);
    farWriteByte(at(0xA000, 1), 0xF8);
    EXPECT_EQ(pixel(0, 0), (Rgb{255, 0, 255}));
    vesaSetMode(0x112);  // 8-8-8 and a reserved byte
    farWriteByte(at(0xA000, 0), 0x10);
    farWriteByte(at(0xA000, 1), 0x20);
    farWriteByte(at(0xA000, 2), 0x30);
    EXPECT_EQ(pixel(0, 0), (Rgb{0x30, 0x20, 0x10}));
}

}  // namespace
