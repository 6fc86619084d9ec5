// The S3 VESA BIOS as DOSBox's svga_s3 answers it, and window moves through interrupt 10h
// and through its window function.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "model_helpers.h"

namespace {

class S3Vesa : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AdapterModel::reset("svga")); }
};

std::string farString(FarPointer address) {
    std::string text;
    for (uint8_t c; (c = farReadByte(address)) != 0 && text.size() < 100; ++address.offset) text += char(c);
    return text;
}

TEST_F(S3Vesa, ControllerInfoIsVbe20WithItsModeListInTheRom) {
    uint8_t block[256];
    memset(block, 0xCC, sizeof block);
    ASSERT_EQ(vesaGetControllerInfo(block), Vbe::statusOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "VESA");
    EXPECT_EQ(wordOf(block, 4), 0x0200);
    FarPointer oem = farPointerIn(block, 6);
    EXPECT_EQ(oem.segment, 0xC000);
    EXPECT_EQ(oem.offset, 0x2F01);
    EXPECT_EQ(farString(oem), "S3 Incorporated. Trio64");
    EXPECT_EQ(wordOf(block, 0x0A), 0);
    FarPointer modes = farPointerIn(block, Vbe::videoModePtr);
    EXPECT_EQ(modes.segment, 0xC000);
    EXPECT_EQ(modes.offset, 0x2EAB);
    EXPECT_EQ(wordOf(block, 0x12), 32);
    for (int i = 0x14; i < 256; ++i) EXPECT_EQ(block[i], 0) << "offset " << i;

    std::vector<uint16_t> list;
    for (uint16_t m; (m = farWord(modes)) != Vbe::endOfModeList && list.size() < 100; modes.offset += 2) {
        list.push_back(m);
    }
    ASSERT_EQ(list.size(), 42u);
    EXPECT_EQ(list.front(), 0x100);
    EXPECT_EQ(list[8], 0x10D);
    EXPECT_EQ(list.back(), 0x225);
}

TEST_F(S3Vesa, ModeInfoOf101hIsByteForByteDosBoxs) {
    const uint8_t expected[0x2C] = {
        0x9B, 0x00, 0x07, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, 0xA0, 0x00, 0x00, 0x20, 0x13, 0x00,
        0xF0, 0x80, 0x02, 0x80, 0x02, 0xE0, 0x01, 0x08, 0x10, 0x01, 0x08, 0x01, 0x04, 0x00, 0x05,
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0};
    uint8_t block[256];
    memset(block, 0xCC, sizeof block);
    ASSERT_EQ(vesaGetModeInfo(0x101, block), Vbe::statusOk);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(block[i], i < 0x2C ? expected[i] : 0) << "offset " << i;
}

struct ModeRow {
    uint16_t mode, attributes, pitch, width, height;
    uint8_t charHeight, planes, bits, model, pages, redSize, redPosition;
};

const ModeRow modeRows[] = {
    {0x100, 0x9B, 640, 640, 400, 16, 1, 8, 4, 7, 0, 0},
    {0x102, 0x1B, 100, 800, 600, 16, 4, 4, 3, 7, 0, 0},
    {0x106, 0x1B, 160, 1280, 1024, 16, 4, 4, 3, 2, 0, 0},
    {0x10D, 0x9B, 640, 320, 200, 8, 1, 15, 6, 15, 5, 10},
    {0x111, 0x9B, 1280, 640, 480, 16, 1, 16, 6, 2, 5, 11},
    {0x115, 0x9B, 3200, 800, 600, 16, 1, 32, 6, 0, 8, 16},
    {0x153, 0x9B, 320, 320, 480, 8, 1, 8, 4, 12, 0, 0},
    {0x207, 0x9B, 1152, 1152, 864, 16, 1, 8, 4, 1, 0, 0},
    {0x222, 0x9B, 848, 848, 480, 16, 1, 8, 4, 4, 0, 0},
};

TEST_F(S3Vesa, ModeInfoFieldsOfTheTable) {
    for (const ModeRow& r : modeRows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.mode);
        uint8_t b[256];
        ASSERT_EQ(vesaGetModeInfo(r.mode, b), Vbe::statusOk);
        EXPECT_EQ(wordOf(b, Vbe::modeAttributes), r.attributes);
        EXPECT_EQ(b[Vbe::winAAttributes], 0x07);
        EXPECT_EQ(b[Vbe::winBAttributes], 0x00);
        EXPECT_EQ(wordOf(b, Vbe::winGranularity), 64);
        EXPECT_EQ(wordOf(b, Vbe::winSize), 64);
        EXPECT_EQ(wordOf(b, Vbe::winASegment), 0xA000);
        EXPECT_EQ(wordOf(b, Vbe::winBSegment), 0x0000);
        EXPECT_EQ(wordOf(b, Vbe::winFuncPtr), 0x1320);
        EXPECT_EQ(wordOf(b, Vbe::winFuncPtr + 2), 0xF000);
        EXPECT_EQ(wordOf(b, Vbe::bytesPerScanLine), r.pitch);
        EXPECT_EQ(wordOf(b, Vbe::xResolution), r.width);
        EXPECT_EQ(wordOf(b, Vbe::yResolution), r.height);
        EXPECT_EQ(b[0x16], 8);
        EXPECT_EQ(b[0x17], r.charHeight);
        EXPECT_EQ(b[Vbe::numberOfPlanes], r.planes);
        EXPECT_EQ(b[Vbe::bitsPerPixel], r.bits);
        EXPECT_EQ(b[Vbe::numberOfBanks], 1);
        EXPECT_EQ(b[Vbe::memoryModel], r.model);
        EXPECT_EQ(b[0x1C], 0);
        EXPECT_EQ(b[0x1D], r.pages);
        EXPECT_EQ(b[0x1F], r.redSize);
        EXPECT_EQ(b[0x20], r.redPosition);
    }
}

TEST_F(S3Vesa, ModeInfoFailsForModesNotListedAndLeavesTheBuffer) {
    for (uint16_t mode : {0x12, 0x13, 0x3FF, 0x7FFF, 0x108}) {
        uint8_t block[256];
        memset(block, 0xCC, sizeof block);
        EXPECT_EQ(vesaGetModeInfo(mode, block), Vbe::statusFailed) << std::hex << mode;
        EXPECT_EQ(block[0], 0xCC);
        EXPECT_EQ(block[255], 0xCC);
    }
}

TEST_F(S3Vesa, SetModeReportsTheS3ModeNumberAndHonoursBit15) {
    biosSetVideoMode(0x13);
    vesaSetMode(0x101);
    EXPECT_EQ(AdapterModel::currentMode(), 0x101);
    EXPECT_EQ(biosGetVideoMode(), 0x69);
    farWriteByte(at(0xA000, 5), 0x99);
    vesaSetMode(0x8101);
    EXPECT_EQ(biosGetVideoMode(), 0xE9);
    EXPECT_EQ(AdapterModel::peekLinear(5), 0x99);
    vesaSetMode(0x4105);
    EXPECT_EQ(biosGetVideoMode(), 0x6D);
    EXPECT_EQ(AdapterModel::peekLinear(5), 0x00);
}

TEST_F(S3Vesa, SetModeRefusesUnknownNumbersAndTakesStandardOnes) {
    vesaSetMode(0x01FF);
    EXPECT_EQ(AdapterModel::currentMode(), 0x03);
    vesaSetMode(0x0012);
    EXPECT_EQ(AdapterModel::currentMode(), 0x12);
    EXPECT_EQ(biosGetVideoMode(), 0x12);
}

TEST_F(S3Vesa, BankedWindowReachesEveryBankOf101h) {
    vesaSetMode(0x101);
    for (uint16_t bank = 0; bank < 5; ++bank) {
        if (bank % 2 == 0) {
            farCallWindowFunction(s3WindowFunction, 0, bank);
        } else {
            vesaWindowInterrupt(0, bank);
        }
        EXPECT_EQ(AdapterModel::windowPosition(0), bank);
        farWriteByte(at(0xA000, 0x0000), static_cast<uint8_t>(0x10 + bank));
        farWriteByte(at(0xA000, 0xFFFF), static_cast<uint8_t>(0x20 + bank));
    }
    for (uint32_t bank = 0; bank < 5; ++bank) {
        EXPECT_EQ(AdapterModel::peekLinear(bank * 65536), 0x10 + bank);
        EXPECT_EQ(AdapterModel::peekLinear(bank * 65536 + 65535), 0x20 + bank);
    }
    EXPECT_EQ(AdapterModel::windowFunctionCalls().performed, 3u);
    EXPECT_EQ(AdapterModel::biosCalls(Vbe::windowControl), 2u);
}

struct WindowMove {
    uint8_t window;
    uint16_t position;
    uint16_t afterwards;  // from position 1Fh
};

// DOSBox's S3: only DL counts, and nothing moves past 2 MB or to the missing window B.
const WindowMove windowMoves[] = {
    {0, 0x001F, 0x001F}, {0, 0x0020, 0x001F}, {0, 0x0100, 0x0000},
    {0, 0x0101, 0x0001}, {0, 0xFFFF, 0x001F}, {1, 0x0001, 0x001F},
};

TEST_F(S3Vesa, WindowMovesAsTheS3BankRegisterTakesThem) {
    vesaSetMode(0x101);
    for (const WindowMove& move : windowMoves) {
        for (bool farCall : {false, true}) {
            vesaWindowInterrupt(0, 0x1F);
            if (farCall) {
                farCallWindowFunction(s3WindowFunction, move.window, move.position);
            } else {
                vesaWindowInterrupt(move.window, move.position);
            }
            EXPECT_EQ(AdapterModel::windowPosition(0), move.afterwards)
                << "window " << int(move.window) << " position " << move.position;
        }
    }
}

TEST_F(S3Vesa, OnlyTheBiosWindowFunctionMovesTheWindow) {
    vesaSetMode(0x101);
    farCallWindowFunction(noWindowFunctionAddress(), 0, 3);
    farCallWindowFunction({0x1321, 0xF000}, 0, 3);
    EXPECT_EQ(AdapterModel::windowPosition(0), 0);
    WindowFunctionCalls calls = AdapterModel::windowFunctionCalls();
    EXPECT_EQ(calls.ignored, 1u);
    EXPECT_EQ(calls.elsewhere, 1u);
    EXPECT_EQ(calls.lastElsewhere.offset, 0x1321);
    EXPECT_EQ(calls.performed, 0u);
}

TEST_F(S3Vesa, PlanarVesaModeBanksEachPlane) {
    vesaSetMode(0x104);
    setGraphics(GraphicsRegister::GraphicsMode, graphicsWriteMode2);
    vesaWindowInterrupt(0, 1);
    farWriteByte(at(0xA000, 0x0010), 0x05);
    EXPECT_EQ(AdapterModel::peekPlane(0, 0x10010), 0xFF);
    EXPECT_EQ(AdapterModel::peekPlane(1, 0x10010), 0x00);
    EXPECT_EQ(AdapterModel::peekPlane(2, 0x10010), 0xFF);
}

}  // namespace
