// Profile files: what they can describe, how such a BIOS then answers, and the errors.
#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model_helpers.h"
#include "platform/host/model/profile_parser.h"
#include "platform/host/model/profile_statements.h"

namespace {

void useProfile(const std::string& text) {
    std::string error;
    ASSERT_TRUE(AdapterModel::resetWithProfileText(text, &error)) << error;
}

TEST(ProfileFile, DescribesACardAndItsModes) {
    AdapterProfile profile;
    std::string error;
    ASSERT_TRUE(parseProfile("# a 1 MB card\n"
                             "adapter vga\n"
                             "memory 1024\n"
                             "vesa 004F\n"
                             "version 0102\n"
                             "oem Acme  VGA 2\n"
                             "modes 101 13 101\n"
                             "modes 150\n"
                             "mode 101    # 640 x 480\n"
                             "  resolution 640 480\n"
                             "  attributes 1F\n"
                             "  window-a 05 A000\n"
                             "  window-b 03 B000\n"
                             "  granularity 4\n"
                             "  function none\n",
                             profile, error))
        << error;
    EXPECT_EQ(profile.base, BaseAdapter::vga);
    EXPECT_EQ(profile.memoryBytes, 1024u * 1024);
    EXPECT_TRUE(profile.vesa);
    EXPECT_EQ(profile.vbeVersion, 0x0102);
    EXPECT_EQ(profile.totalMemory64k, 16);
    EXPECT_EQ(profile.oemString, "Acme  VGA 2");
    EXPECT_EQ(profile.modeList, (std::vector<uint16_t>{0x101, 0x13, 0x101, 0x150}));
    ASSERT_EQ(profile.modes.size(), 1u);
    const VesaModeInfo& mode = profile.modes[0];
    EXPECT_EQ(mode.number, 0x101);
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.bytesPerScanLine, 640);
    EXPECT_EQ(mode.attributes, 0x1F);
    EXPECT_EQ(mode.winAAttributes, 0x05);
    EXPECT_EQ(mode.segmentB, 0xB000);
    EXPECT_EQ(mode.granularityKb, 4);
    EXPECT_TRUE(isNullFarPointer(mode.windowFunction));
}

TEST(ProfileFile, ModeListInsideTheCallersBlockIsReadThroughItsPretendAddress) {
    useProfile("adapter vga\nvesa 004F\nmode-list block\nmodes 101 101 13\n");
    uint8_t block[256];
    memset(block, 0xCC, sizeof block);
    ASSERT_EQ(vesaGetControllerInfo(block), Vbe::statusOk);
    FarPointer list = farPointerIn(block, Vbe::videoModePtr);
    EXPECT_EQ(wordOf(block, 0x22), 0x101);
    EXPECT_EQ(farWord(list), 0x101);
    list.offset += 2;
    EXPECT_EQ(farWord(list), 0x101);
    list.offset += 2;
    EXPECT_EQ(farWord(list), 0x13);
    list.offset += 2;
    EXPECT_EQ(farWord(list), Vbe::endOfModeList);
    // The far reads see the block itself, not a copy of it.
    block[0x22] = 0x03;
    list.offset = static_cast<uint16_t>(list.offset - 6);
    EXPECT_EQ(farWord(list), 0x103);
}

TEST(ProfileFile, AListLongEnoughToFillTheModeTable) {
    std::string text = "adapter vga\nvesa 004F\nmodes";
    for (int i = 0; i < 40; ++i) text += " " + std::to_string(200 + i);
    useProfile(text + "\n");
    uint8_t block[256];
    ASSERT_EQ(vesaGetControllerInfo(block), Vbe::statusOk);
    FarPointer list = farPointerIn(block, Vbe::videoModePtr);
    int count = 0;
    while (farWord(list) != Vbe::endOfModeList && count < 100) {
        ++count;
        list.offset += 2;
    }
    EXPECT_EQ(count, 40);
}

TEST(ProfileFile, WindowBOnly) {
    useProfile("adapter vga\nmemory 512\nvesa 004F\nmodes 101\n"
               "mode 101\nresolution 640 480\nwindow-a 00 0000\nwindow-b 07 A000\n");
    vesaSetMode(0x101);
    vesaWindowInterrupt(0, 2);
    EXPECT_EQ(AdapterModel::windowPosition(0), 0);
    farCallWindowFunction(s3WindowFunction, 1, 2);
    EXPECT_EQ(AdapterModel::windowPosition(1), 2);
    farWriteByte(at(0xA000, 7), 0x3E);
    EXPECT_EQ(AdapterModel::peekLinear(2 * 65536 + 7), 0x3E);
    EXPECT_EQ(farReadByte(at(0xA000, 7)), 0x3E);
}

TEST(ProfileFile, Granularity4MovesIn4KbSteps) {
    useProfile("adapter vga\nmemory 1024\nvesa 004F\nmodes 101\n"
               "mode 101\nresolution 640 480\ngranularity 4\n");
    vesaSetMode(0x101);
    vesaWindowInterrupt(0, 16);
    farWriteByte(at(0xA000, 0), 0x61);
    vesaWindowInterrupt(0, 17);
    farWriteByte(at(0xA000, 0), 0x62);
    EXPECT_EQ(AdapterModel::peekLinear(65536), 0x61);
    EXPECT_EQ(AdapterModel::peekLinear(65536 + 4096), 0x62);
}

TEST(ProfileFile, WindowSmallerThanAScreenLine) {
    useProfile("adapter vga\nmemory 512\nvesa 004F\nmodes 101\n"
               "mode 101\nresolution 640 480\ngranularity 1\nwindow-size 1\n");
    vesaSetMode(0x101);
    vesaWindowInterrupt(0, 3);
    farWriteByte(at(0xA000, 0x03FF), 0x44);
    farWriteByte(at(0xA000, 0x0400), 0x55);  // past the 1 KB window: goes nowhere
    EXPECT_EQ(AdapterModel::peekLinear(3 * 1024 + 0x3FF), 0x44);
    EXPECT_EQ(AdapterModel::peekLinear(4 * 1024), 0x00);
    EXPECT_EQ(farReadByte(at(0xA000, 0x0400)), 0xFF);
}

TEST(ProfileFile, FailingStatusesAndNullWindowFunction) {
    useProfile("adapter vga\nmemory 512\nvesa 004F\nmodes 101 103\n"
               "mode 101\nresolution 640 480\nstatus 0100\n"
               "mode 103\nresolution 800 600\nfunction none\n");
    uint8_t block[256];
    memset(block, 0xCC, sizeof block);
    EXPECT_EQ(vesaGetModeInfo(0x101, block), 0x0100);
    EXPECT_EQ(block[0], 0xCC);
    vesaSetMode(0x101);
    EXPECT_EQ(AdapterModel::currentMode(), 0x03);
    ASSERT_EQ(vesaGetModeInfo(0x103, block), Vbe::statusOk);
    EXPECT_TRUE(isNullFarPointer(farPointerIn(block, Vbe::winFuncPtr)));
    vesaSetMode(0x103);
    vesaWindowInterrupt(0, 1);
    EXPECT_EQ(AdapterModel::windowPosition(0), 1);
}

TEST(ProfileFile, FailingControllerStatusFillsNothing) {
    useProfile("adapter vga\nmemory 512\nvesa 014F\nmodes 101\nmode 101\nresolution 640 480\n");
    uint8_t block[256];
    memset(block, 0xCC, sizeof block);
    EXPECT_EQ(vesaGetControllerInfo(block), 0x014F);
    EXPECT_EQ(block[0], 0xCC);
}

TEST(ProfileFile, UnusableMemoryModelIsSetAndShowsBlack) {
    useProfile("adapter vga\nvesa 004F\nmodes 120\nmode 120\nresolution 320 200\nmodel 5\n");
    uint8_t block[256];
    ASSERT_EQ(vesaGetModeInfo(0x120, block), Vbe::statusOk);
    EXPECT_EQ(block[Vbe::memoryModel], 5);
    vesaSetMode(0x120);
    EXPECT_EQ(AdapterModel::currentMode(), 0x120);
    farWriteByte(at(0xA000, 0), 0x0F);
    RgbImage image;
    ASSERT_TRUE(AdapterModel::renderScreen(image));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.pixels[0], 0);
}

TEST(ProfileFile, EgaBaseWithoutVesa) {
    useProfile("adapter ega\nmemory 128\nmonitor mono\n");
    EXPECT_EQ(biosReadDisplayCombination().al, 0x00);
    EXPECT_EQ(biosGetEgaInfo(), 0x01);
    EXPECT_EQ(farReadByte(at(0x0040, 0x0087)), 0x22);
    uint8_t block[256];
    EXPECT_EQ(vesaGetControllerInfo(block), Vbe::getControllerInfo);
}

struct BadProfile {
    const char* text;
    const char* message;
};

const BadProfile badProfiles[] = {
    {"", "no 'adapter'"},
    {"memory 256\n", "line 1: the profile must start with 'adapter"},
    {"adapter cga\n", "line 1: adapter must be vga or ega"},
    {"adapter vga\nadapter vga\n", "line 2: 'adapter' given twice"},
    {"adapter vga\nwidget 3\n", "line 2: unknown statement 'widget'"},
    {"adapter vga\nmemory 300\n", "line 2: memory must be a power of two"},
    {"adapter vga\nmemory\n", "line 2: 'memory' takes 1 value"},
    {"adapter vga\nvesa 4G\n", "line 2: '4G' is not a hex number"},
    {"adapter vga\nmodes 101 FFFF\n", "line 2: 'FFFF' is not a hex number"},
    {"adapter vga\nmode 101\nresolution 640\n", "line 3: 'resolution' takes 2 values"},
    {"adapter vga\nmemory 512\nmode 101\nresolution 640 480\nmode 101\n", "line 5: mode 101 described twice"},
    {"adapter vga\nmode 101\n", "mode 101 has no resolution"},
    {"adapter vga\nmode 101\noem x\n", "line 3: unknown mode statement 'oem'"},
    {"adapter vga\nwindow-function F000\n", "line 2: 'F000' is not SEGMENT:OFFSET"},
    {"adapter vga\nmode 101\nresolution 640 480\nfunction 1:2:3\n", "line 4: '2:3' is not a hex"},
    {"adapter vga\nmonitor green\n", "line 2: monitor must be colour or mono"},
    {"adapter vga\nmode-list disk\n", "line 2: mode-list must be rom or block"},
    {"adapter vga\nmemory 256\nmode 105\nresolution 1024 768\n", "mode 105 needs 768 KB, more than the card's 256 KB"},
    {"adapter vga\nmemory 256\nmode 104\nresolution 1024 768\nplanes 4\nbits 4\nmode 105\n",
     "line 7: mode 104 needs 384 KB, more than the card's 256 KB"},
    {"adapter vga\nmemory 1024\nmode 11B\nresolution 1280 1024\nbits 16\n", "mode 11B needs 2560 KB"},
    {"adapter vga\ncontroller-block 1024\n", "line 2: controller-block must be 256 or 512"},
};

TEST(ProfileFile, ErrorsNameTheLineAndTheFault) {
    for (const BadProfile& bad : badProfiles) {
        AdapterProfile profile;
        std::string error;
        EXPECT_FALSE(parseProfile(bad.text, profile, error)) << bad.text;
        EXPECT_NE(error.find(bad.message), std::string::npos) << "got: " << error;
    }
}

// The table rows under a heading of PROFILES.md, up to the first line that is no row.
std::vector<std::string> documentedRows(const std::string& heading) {
    std::ifstream file(GIFVIEW_PROFILES_MD);
    std::vector<std::string> rows;
    bool under = false;
    for (std::string line; std::getline(file, line);) {
        if (line == heading) under = true;
        if (!under) continue;
        if (line.rfind("| `", 0) == 0) {
            rows.push_back(line);
        } else if (!rows.empty()) {
            break;
        }
    }
    return rows;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// PROFILES.md's two tables are the parser's own: a statement added, changed or taken away
// in one shows in the other.
TEST(ProfileFile, TheDocumentedStatementsAreTheParsersTable) {
    EXPECT_EQ(joined(documentedRows("### The card and its VESA BIOS")), joined(profileKeywordRows(false)));
    EXPECT_EQ(joined(documentedRows("### One mode")), joined(profileKeywordRows(true)));
}

TEST(ProfileFile, TooLongAListForTheBlock) {
    std::string text = "adapter vga\nmode-list block\nmodes";
    for (int i = 0; i < 111; ++i) text += " 101";
    AdapterProfile profile;
    std::string error;
    EXPECT_FALSE(parseProfile(text + "\n", profile, error));
    EXPECT_NE(error.find("at most 110 modes"), std::string::npos) << error;
}

TEST(ProfileFile, ResetRefusesABadProfileAndKeepsTheMachine) {
    AdapterModel::reset("vga");
    biosSetVideoMode(0x13);
    std::string error;
    EXPECT_FALSE(AdapterModel::resetWithProfileText("adapter vga\nbogus\n", &error));
    EXPECT_EQ(error, "line 2: unknown statement 'bogus'");
    EXPECT_EQ(AdapterModel::currentMode(), 0x13);
}

}  // namespace
