// The graphics controller's write modes, latches, read modes and the sequencer's plane
// selection, driven through ports and CPU accesses in mode 12h and mode 13h.
#include <gtest/gtest.h>

#include <ctype.h>

#include <string>

#include "model_helpers.h"

namespace {

constexpr uint16_t sourceOffset = 0x0100;  // where the latches are loaded from
constexpr uint16_t targetOffset = 0x0200;  // where the CPU byte is written; all planes 00h
const uint8_t latchBytes[4] = {0x0F, 0xF0, 0x33, 0xCC};

// Puts latchBytes into the planes at sourceOffset one plane at a time, then reads them back
// into the latches, as a program would.
void loadLatches() {
    for (int p = 0; p < 4; ++p) {
        setSequencer(SequencerRegister::MapMask, static_cast<uint8_t>(1 << p));
        farWriteByte(at(0xA000, sourceOffset), latchBytes[p]);
    }
    setSequencer(SequencerRegister::MapMask, 0x0F);
    farReadByte(at(0xA000, sourceOffset));
}

struct WriteCase {
    const char* what;
    uint8_t graphicsMode, dataRotate, setReset, enableSetReset, bitMask, mapMask;
    uint8_t cpuByte;
    uint8_t planes[4];
};

// Latches 0F F0 33 CC; the target bytes hold 00 in every plane before the write, so every
// bit that does not come from the CPU side shows where it came from.
const WriteCase writeCases[] = {
    // what                                   mode rot  s/r  en   mask map  cpu    plane 0..3
    {"mode 0 replace",                        0x00, 0x00, 0x0, 0x0, 0xFF, 0xF, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
    {"mode 0 bit mask keeps latch bits",      0x00, 0x00, 0x0, 0x0, 0x0F, 0xF, 0xA5, {0x05, 0xF5, 0x35, 0xC5}},
    {"mode 0 rotate right 4",                 0x00, 0x04, 0x0, 0x0, 0xFF, 0xF, 0x12, {0x21, 0x21, 0x21, 0x21}},
    {"mode 0 rotate right 1 wraps bit 0",     0x00, 0x01, 0x0, 0x0, 0xFF, 0xF, 0x03, {0x81, 0x81, 0x81, 0x81}},
    {"mode 0 AND with latches",               0x00, 0x08, 0x0, 0x0, 0xFF, 0xF, 0x3C, {0x0C, 0x30, 0x30, 0x0C}},
    {"mode 0 OR with latches",                0x00, 0x10, 0x0, 0x0, 0xFF, 0xF, 0x81, {0x8F, 0xF1, 0xB3, 0xCD}},
    {"mode 0 XOR with latches",               0x00, 0x18, 0x0, 0x0, 0xFF, 0xF, 0xFF, {0xF0, 0x0F, 0xCC, 0x33}},
    {"mode 0 set/reset on all planes",        0x00, 0x00, 0x5, 0xF, 0xFF, 0xF, 0x00, {0xFF, 0x00, 0xFF, 0x00}},
    {"mode 0 set/reset on planes 0-1 only",   0x00, 0x00, 0x5, 0x3, 0xFF, 0xF, 0x5A, {0xFF, 0x00, 0x5A, 0x5A}},
    {"mode 0 set/reset under bit mask",       0x00, 0x00, 0xF, 0xF, 0x81, 0xF, 0x00, {0x8F, 0xF1, 0xB3, 0xCD}},
    {"mode 0 map mask leaves planes 1, 3",    0x00, 0x00, 0x0, 0x0, 0xFF, 0x5, 0xAA, {0xAA, 0x00, 0xAA, 0x00}},
    {"mode 1 copies the latches",             0x01, 0x00, 0x0, 0x0, 0x00, 0xF, 0x77, {0x0F, 0xF0, 0x33, 0xCC}},
    {"mode 1 ignores function and mask",      0x01, 0x18, 0xF, 0xF, 0x0F, 0xF, 0xFF, {0x0F, 0xF0, 0x33, 0xCC}},
    {"mode 1 under map mask",                 0x01, 0x00, 0x0, 0x0, 0xFF, 0x6, 0x00, {0x00, 0xF0, 0x33, 0x00}},
    {"mode 2 spreads colour bits",            0x02, 0x00, 0x0, 0x0, 0xFF, 0xF, 0x06, {0x00, 0xFF, 0xFF, 0x00}},
    {"mode 2 one pixel under the bit mask",   0x02, 0x00, 0x0, 0x0, 0x80, 0xF, 0x09, {0x8F, 0x70, 0x33, 0xCC}},
    {"mode 2 uses bits 0-3 only",             0x02, 0x00, 0x0, 0x0, 0xFF, 0xF, 0xF1, {0xFF, 0x00, 0x00, 0x00}},
    {"mode 2 XOR",                            0x02, 0x18, 0x0, 0x0, 0xFF, 0xF, 0x0F, {0xF0, 0x0F, 0xCC, 0x33}},
    // Not the planar writer's replace, so the write goes through the whole pipeline.
    {"mode 2 OR under the bit mask",          0x02, 0x10, 0x0, 0x0, 0x0F, 0xF, 0x05, {0x0F, 0xF0, 0x3F, 0xCC}},
    {"mode 2 under bit mask and map mask",    0x02, 0x00, 0x0, 0x0, 0xF0, 0x9, 0x0F, {0xFF, 0x00, 0x00, 0xFC}},
    {"mode 2 ignores rotate",                 0x02, 0x03, 0x0, 0x0, 0xFF, 0xF, 0x01, {0xFF, 0x00, 0x00, 0x00}},
    {"mode 3 CPU byte is the mask",           0x03, 0x00, 0xC, 0x0, 0xFF, 0xF, 0xF0, {0x0F, 0x00, 0xF3, 0xFC}},
    {"mode 3 rotated byte AND bit mask",      0x03, 0x04, 0x1, 0x0, 0x3C, 0xF, 0x0F, {0x3F, 0xC0, 0x03, 0xCC}},
    {"mode 3 ignores enable set/reset",       0x03, 0x00, 0x0, 0xF, 0xFF, 0xF, 0xFF, {0x00, 0x00, 0x00, 0x00}},
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.what; }

// "mode 0 bit mask keeps latch bits" names its test Mode0BitMaskKeepsLatchBits.
std::string caseName(const ::testing::TestParamInfo<WriteCase>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.what; *c != '\0'; ++c) {
        if (!isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

class WriteModeTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteModeTest, PlanesTakeWhatThePipelineGives) {
    const WriteCase& c = GetParam();
    ASSERT_TRUE(AdapterModel::reset("vga"));
    biosSetVideoMode(0x12);
    loadLatches();
    setGraphics(GraphicsRegister::GraphicsMode, c.graphicsMode);
    setGraphics(GraphicsRegister::DataRotate, c.dataRotate);
    setGraphics(GraphicsRegister::SetReset, c.setReset);
    setGraphics(GraphicsRegister::EnableSetReset, c.enableSetReset);
    setGraphics(GraphicsRegister::BitMask, c.bitMask);
    setSequencer(SequencerRegister::MapMask, c.mapMask);

    farWriteByte(at(0xA000, targetOffset), c.cpuByte);

    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(AdapterModel::peekPlane(p, targetOffset), c.planes[p]) << c.what << ", plane " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(GraphicsController, WriteModeTest, ::testing::ValuesIn(writeCases), caseName);

TEST(Latches, EveryReadLoadsAllFourPlanesAndPeekLoadsNothing) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x12);
    loadLatches();
    for (int p = 0; p < 4; ++p) EXPECT_EQ(AdapterModel::latch(p), latchBytes[p]);

    AdapterModel::peekFar(at(0xA000, targetOffset));
    EXPECT_EQ(AdapterModel::latch(1), 0xF0);
    farReadByte(at(0xA000, targetOffset));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(AdapterModel::latch(p), 0x00);
}

TEST(Latches, WriteMode2PixelByPixelKeepsTheNeighbours) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x12);
    setGraphics(GraphicsRegister::GraphicsMode, graphicsWriteMode2);
    const uint8_t colours[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int x = 0; x < 8; ++x) {
        setGraphics(GraphicsRegister::BitMask, static_cast<uint8_t>(0x80 >> x));
        farReadByte(at(0xA000, 0));
        farWriteByte(at(0xA000, 0), colours[x]);
    }
    // Plane p holds bit p of each pixel's colour, the leftmost pixel in bit 7.
    EXPECT_EQ(AdapterModel::peekPlane(0, 0), 0xAA);
    EXPECT_EQ(AdapterModel::peekPlane(1, 0), 0x66);
    EXPECT_EQ(AdapterModel::peekPlane(2, 0), 0x1E);
    EXPECT_EQ(AdapterModel::peekPlane(3, 0), 0x01);
}

TEST(ReadModes, ReadMapSelectPicksThePlane) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x12);
    loadLatches();
    for (uint8_t p = 0; p < 4; ++p) {
        setGraphics(GraphicsRegister::ReadMapSelect, p);
        EXPECT_EQ(farReadByte(at(0xA000, sourceOffset)), latchBytes[p]);
    }
}

TEST(ReadModes, ReadMode1ComparesColours) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x12);
    loadLatches();
    setGraphics(GraphicsRegister::GraphicsMode, 0x08);
    // Pixels of the source byte, left to right: A A 6 6 9 9 5 5.
    setGraphics(GraphicsRegister::ColorCompare, 0x0A);
    EXPECT_EQ(farReadByte(at(0xA000, sourceOffset)), 0xC0);
    setGraphics(GraphicsRegister::ColorCompare, 0x05);
    EXPECT_EQ(farReadByte(at(0xA000, sourceOffset)), 0x03);
    // Colour Don't Care leaves planes out of the comparison: bit 0 alone, the odd colours.
    setGraphics(GraphicsRegister::ColorDontCare, 0x01);
    setGraphics(GraphicsRegister::ColorCompare, 0x01);
    EXPECT_EQ(farReadByte(at(0xA000, sourceOffset)), 0x0F);
}

TEST(Chain4, Mode13hSpreadsConsecutiveBytesOverThePlanes) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    for (uint16_t a = 0; a < 8; ++a) farWriteByte(at(0xA000, a), static_cast<uint8_t>(0x10 + a));
    for (uint16_t a = 0; a < 8; ++a) {
        EXPECT_EQ(AdapterModel::peekPlane(a & 3, a >> 2), 0x10 + a) << "address " << a;
        EXPECT_EQ(AdapterModel::peekLinear(a), 0x10 + a);
        EXPECT_EQ(farReadByte(at(0xA000, a)), 0x10 + a);
    }
    farWriteByte(at(0xA000, 63999), 0x77);
    EXPECT_EQ(AdapterModel::peekLinear(63999), 0x77);
}

TEST(Chain4, MapMaskStillGatesThePlanes) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    setSequencer(SequencerRegister::MapMask, 0x01);
    for (uint16_t a = 0; a < 4; ++a) farWriteByte(at(0xA000, a), 0xEE);
    EXPECT_EQ(AdapterModel::peekLinear(0), 0xEE);
    EXPECT_EQ(AdapterModel::peekLinear(1), 0x00);
    EXPECT_EQ(AdapterModel::peekLinear(3), 0x00);
}

TEST(Chain4, TurningChain4OffShowsThePlanes) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    setSequencer(SequencerRegister::MemoryMode, 0x06);
    farWriteByte(at(0xA000, 1), 0x5A);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(AdapterModel::peekPlane(p, 1), 0x5A);
}

}  // namespace
