// What each adapter's BIOS answers to the detection calls, as DOSBox's machines answer them.
#include <gtest/gtest.h>

#include <string.h>

#include "model_helpers.h"

namespace {

struct BiosAnswers {
    const char* profile;
    uint8_t combinationAl, activeCode, alternateCode;
    uint8_t egaInfoBl;
    uint8_t egaInfoByte;
    uint16_t controllerAx;
};

const BiosAnswers answers[] = {
    // profile     1A00h: AL  BL    BH    12h BL  0087  4F00h AX
    {"svga",       0x1A, 0x08, 0x00, 0x03, 0x60, 0x004F},
    {"vga",        0x1A, 0x08, 0x00, 0x03, 0x60, 0x4F00},
    {"ega",        0x00, 0x00, 0x00, 0x03, 0x60, 0x4F00},
    {"ega128",     0x00, 0x00, 0x00, 0x01, 0x20, 0x4F00},
    {"ega-mono",   0x00, 0x00, 0x00, 0x03, 0x62, 0x4F00},
    {"none",       0x00, 0x00, 0x00, 0x10, 0x60, 0x4F00},
};

TEST(BiosAnswers, DetectionCallsPerAdapter) {
    for (const BiosAnswers& a : answers) {
        SCOPED_TRACE(a.profile);
        ASSERT_TRUE(AdapterModel::reset(a.profile));
        DisplayCombination combination = biosReadDisplayCombination();
        EXPECT_EQ(combination.al, a.combinationAl);
        EXPECT_EQ(combination.activeCode, a.activeCode);
        EXPECT_EQ(combination.alternateCode, a.alternateCode);
        EXPECT_EQ(biosGetEgaInfo(), a.egaInfoBl);
        EXPECT_EQ(farReadByte(at(VideoBios::dataAreaSegment, VideoBios::egaInfoOffset)), a.egaInfoByte);
        EXPECT_EQ(biosGetVideoMode(), 0x03);
        uint8_t block[256];
        memset(block, 0xCC, sizeof block);
        EXPECT_EQ(vesaGetControllerInfo(block), a.controllerAx);
        if (a.controllerAx != Vbe::statusOk) EXPECT_EQ(block[0], 0xCC);
    }
}

TEST(BiosAnswers, CardsWithoutVesaIgnoreEveryVesaCall) {
    AdapterModel::reset("vga");
    uint8_t block[256];
    memset(block, 0xCC, sizeof block);
    EXPECT_EQ(vesaGetModeInfo(0x101, block), Vbe::getModeInfo);
    EXPECT_EQ(block[0], 0xCC);
    vesaSetMode(0x101);
    EXPECT_EQ(AdapterModel::currentMode(), 0x03);
    vesaSetMode(0x13);
    EXPECT_EQ(AdapterModel::currentMode(), 0x03);
    farCallWindowFunction(s3WindowFunction, 0, 1);
    EXPECT_EQ(AdapterModel::windowFunctionCalls().elsewhere, 1u);
    EXPECT_EQ(AdapterModel::windowPosition(0), 0);
}

TEST(BiosAnswers, CallsAreCountedByFunction) {
    AdapterModel::reset("svga");
    biosReadDisplayCombination();
    biosSetVideoMode(0x13);
    biosSetVideoMode(0x03);
    vesaWindowInterrupt(0, 0);
    EXPECT_EQ(AdapterModel::biosCalls(VideoBios::readDisplayCombination), 1u);
    EXPECT_EQ(AdapterModel::biosCalls(VideoBios::setVideoMode), 2u);
    EXPECT_EQ(AdapterModel::biosCalls(Vbe::windowControl), 1u);
    EXPECT_EQ(AdapterModel::biosCalls(Vbe::setMode), 0u);
    AdapterModel::reset("svga");
    EXPECT_EQ(AdapterModel::biosCalls(VideoBios::setVideoMode), 0u);
}

}  // namespace
