// The display on the adapter model: discovery over BIOS profiles, the mode choice, video
// memory addressing across bank ends, the planar writers and the palette.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "display/display_mode.h"
#include "display/flags.h"
#include "display/palette.h"
#include "display/planar.h"
#include "display/screen.h"
#include "platform/video_bios.h"
#include "display/video_memory.h"
#include "platform/host/adapter_model.h"
#include "program_globals.h"
#include "gif_builder.h"
#include "temp_folder.h"
#include "viewer/gif_viewer.h"

namespace {

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramGlobals();
        ASSERT_TRUE(AdapterModel::reset("svga"));
    }

    static void machine(const char* name) { ASSERT_TRUE(AdapterModel::reset(name)); }
    static void profile(const std::string& text) {
        std::string error;
        ASSERT_TRUE(AdapterModel::resetWithProfileText(text, &error)) << error;
    }
    static uint32_t windowMoves() { return AdapterModel::windowFunctionCalls().performed; }
};

// ---- Adapter detection and VESA discovery -----------------------------------------------

TEST_F(Display, AdapterDetectionByProfileAndOptions) {
    struct Case {
        const char* adapter;
        int16_t ega, vesa;  // options -e and -v
        int16_t result, egaAfter, count;
        uint32_t controllerQueries;
    } cases[] = {
        {"svga", 0, 0, 1, 0, 17, 1},
        {"svga", 0, 1, 1, 0, 11, 0},
        {"svga", 1, 0, 1, 1, 11, 0},
        {"vga", 0, 0, 1, 0, 11, 1},
        {"ega", 0, 0, 1, 1, 11, 0},
        {"ega128", 0, 0, 0, 0, 11, 0},
        {"ega-mono", 0, 0, 0, 0, 11, 0},
        {"none", 0, 0, 0, 0, 11, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        machine(c.adapter);
        egaFlag = c.ega;
        skipVesa = c.vesa;
        EXPECT_EQ(discoverVesaModes(), c.result) << c.adapter;
        EXPECT_EQ(egaFlag, c.egaAfter) << c.adapter;
        EXPECT_EQ(modeCount, c.count) << c.adapter;
        EXPECT_EQ(AdapterModel::biosCalls(Vbe::getControllerInfo), c.controllerQueries) << c.adapter;
    }
}

TEST_F(Display, S3BiosCompletesBuiltInRowsAndAppendsItsOwnPackedModes) {
    ASSERT_EQ(discoverVesaModes(), 1);
    const DisplayMode& row = modeTable[3];
    EXPECT_EQ(row.modeNumber, 0x100);
    EXPECT_EQ(row.width, 640);
    EXPECT_EQ(row.height, 400);
    EXPECT_EQ(row.pixelCount, 640 * 400);
    EXPECT_EQ(row.bankSize, 65536u);
    EXPECT_EQ(row.bankStep, 1);
    EXPECT_EQ(row.windowSegment, 0xA000);
    EXPECT_EQ(row.windowNumber, 0);
    EXPECT_EQ(row.planar, 0);
    EXPECT_EQ(row.windowFunction.segment, 0xF000);
    EXPECT_EQ(row.windowFunction.offset, 0x1320);
    // The planar 800x600 and larger modes need more than one 64 KB window per plane.
    for (int i : {5, 7, 9}) EXPECT_EQ(modeTable[i].windowSegment, 0) << i;
    for (int i : {4, 6, 8, 10}) EXPECT_EQ(modeTable[i].windowSegment, 0xA000) << i;
    std::vector<uint16_t> appended;
    for (int i = builtInModeCount; i < modeCount; ++i) {
        appended.push_back(modeTable[i].modeNumber);
        EXPECT_EQ(modeTable[i].planar, 0);
    }
    EXPECT_EQ(appended, (std::vector<uint16_t>{0x150, 0x151, 0x152, 0x153, 0x207, 0x222}));
    EXPECT_EQ(modeTable[modeCount].modeNumber, 0);
}

const char* const profileHead =
    "adapter vga\nmemory 2048\nvesa 004F\n";

std::string modeText(const std::string& number, const std::string& body) {
    return "mode " + number + "\nattributes 1B\n" + body;
}

TEST_F(Display, DiscoveryCasesOverProfiles) {
    struct Case {
        const char* name;
        std::string text;
        int16_t count;
        int row;  // the row checked
        uint16_t modeNumber;
        int16_t width, height;
        uint32_t bankSize;
        uint16_t bankStep, windowSegment;
        uint8_t windowNumber, planar;
    } cases[] = {
        {"window B only", std::string(profileHead) + "modes 101\n" +
             modeText("101", "window-a 00 0000\nwindow-b 07 B000\nresolution 640 480\n"),
         11, 4, 0x101, 640, 480, 65536, 1, 0xB000, 1, 0},
        {"granularity 4", std::string(profileHead) + "modes 103\n" +
             modeText("103", "granularity 4\nresolution 800 600\n"),
         11, 6, 0x103, 800, 600, 65536, 16, 0xA000, 0, 0},
        {"packed mode of its own", std::string(profileHead) + "modes 120\n" +
             modeText("120", "resolution 360 480\n"),
         12, 11, 0x120, 360, 480, 65536, 1, 0xA000, 0, 0},
        {"repeat updates the row", std::string(profileHead) + "modes 120 121 120\n" +
             modeText("120", "resolution 360 480\nwindow-size 32\ngranularity 16\n") +
             modeText("121", "resolution 400 300\n"),
         13, 11, 0x120, 360, 480, 32768, 2, 0xA000, 0, 0},
        {"13h listed by the BIOS", std::string(profileHead) + "modes 13\n" +
             modeText("13", "resolution 320 200\n"),
         11, 0, 0x13, 320, 200, 65536, 1, 0xA000, 0, 0},
        {"planar mode that fits a window", std::string(profileHead) + "modes 102\n" +
             modeText("102", "resolution 800 600\nplanes 4\nbits 4\nmodel 3\nwindow-size 512\ngranularity 64\n"),
         11, 5, 0x102, 800, 600, 524288, 8, 0xA000, 0, 4},
        {"planar mode with its plane in bank 0", std::string(profileHead) + "modes 102\n" +
             modeText("102", "resolution 800 600\nplanes 4\nbits 4\nmodel 3\nwindow-size 512\ngranularity 48\n"),
         11, 5, 0x102, 800, 600, 524288, 10, 0xA000, 0, 4},
        {"planar mode too large for its window", std::string(profileHead) + "modes 102\n" +
             modeText("102", "resolution 800 600\nplanes 4\nbits 4\nmodel 3\n"),
         11, 5, 0x102, 800, 600, 0, 0, 0, 0, 4},
        {"no writable window", std::string(profileHead) + "modes 120\n" +
             modeText("120", "window-a 03 A000\nresolution 360 480\n"),
         12, 11, 0x120, 360, 480, 0, 1, 0, 0, 0},
        {"mode list inside the block", std::string(profileHead) + "mode-list block\nmodes 101\n" +
             modeText("101", "resolution 640 480\n"),
         11, 4, 0x101, 640, 480, 65536, 1, 0xA000, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        profile(c.text);
        ASSERT_EQ(discoverVesaModes(), 1) << c.name;
        EXPECT_EQ(modeCount, c.count) << c.name;
        const DisplayMode& row = modeTable[c.row];
        EXPECT_EQ(row.modeNumber, c.modeNumber) << c.name;
        EXPECT_EQ(row.width, c.width) << c.name;
        EXPECT_EQ(row.height, c.height) << c.name;
        EXPECT_EQ(row.bankSize, c.bankSize) << c.name;
        EXPECT_EQ(row.bankStep, c.bankStep) << c.name;
        EXPECT_EQ(row.windowSegment, c.windowSegment) << c.name;
        EXPECT_EQ(row.windowNumber, c.windowNumber) << c.name;
        EXPECT_EQ(row.planar, c.planar) << c.name;
    }
}

// A packed mode's window that a real-mode program cannot move bank by bank: the mode is passed
// over, whether new or completing a built-in row, and the walk goes on. A granularity of 0 is
// passed over in a planar mode too.
TEST_F(Display, ModesWithAWindowLayoutNoBiosShouldGiveArePassedOver) {
    struct Layout {
        uint16_t sizeKb, granularityKb;
    };
    std::vector<Layout> bad = {{64, 0}, {0, 64}, {0, 4}, {128, 64}, {128, 128}, {32, 64}, {1, 2},
                               {64, 48}, {48, 32}, {60, 8}};
    // Granularities that are not 1, 2, 4, 8, 16, 32 or 64 KB, with a window of 64 KB.
    for (uint16_t g : {3, 5, 6, 7, 12, 24, 48, 63, 96, 256, 65535}) bad.push_back({64, g});
    for (const Layout& l : bad) {
        std::string layout = "window-size " + std::to_string(l.sizeKb) + "\ngranularity " +
                             std::to_string(l.granularityKb) + "\n";
        std::string what = "size " + std::to_string(l.sizeKb) + " granularity " + std::to_string(l.granularityKb);
        SetUp();
        profile(std::string(profileHead) + "modes 120 101 121\n" +
                modeText("120", "resolution 360 480\n" + layout) +
                modeText("101", "resolution 640 480\n" + layout) +
                modeText("121", "resolution 400 300\n"));
        ASSERT_EQ(discoverVesaModes(), 1) << what;
        EXPECT_EQ(modeCount, 12) << what;
        EXPECT_EQ(modeTable[11].modeNumber, 0x121) << what;
        EXPECT_EQ(modeTable[11].bankSize, 65536u) << what;
        EXPECT_EQ(modeTable[11].bankStep, 1) << what;
        EXPECT_EQ(modeTable[4].windowSegment, 0) << what;
        EXPECT_EQ(findModeEntry(0x120), nullptr) << what;
    }
    SetUp();
    profile(std::string(profileHead) + "modes 102\n" +
            modeText("102", "resolution 800 600\nplanes 4\nbits 4\nmodel 3\nwindow-size 512\ngranularity 0\n"));
    ASSERT_EQ(discoverVesaModes(), 1);
    EXPECT_EQ(modeTable[5].windowSegment, 0);
    const Layout good[] = {{1, 1}, {2, 1}, {4, 4}, {8, 2}, {16, 16}, {32, 32}, {48, 16}, {64, 1}, {64, 64}};
    for (const Layout& l : good) {
        std::string what = "size " + std::to_string(l.sizeKb) + " granularity " + std::to_string(l.granularityKb);
        SetUp();
        profile(std::string(profileHead) + "modes 101\n" +
                modeText("101", "resolution 640 480\nwindow-size " + std::to_string(l.sizeKb) +
                                    "\ngranularity " + std::to_string(l.granularityKb) + "\n"));
        ASSERT_EQ(discoverVesaModes(), 1) << what;
        EXPECT_EQ(modeTable[4].windowSegment, 0xA000) << what;
        EXPECT_EQ(modeTable[4].bankSize, l.sizeKb * 1024u) << what;
        EXPECT_EQ(modeTable[4].bankStep, l.sizeKb / l.granularityKb) << what;
    }
}

TEST_F(Display, ModesTheViewerCannotDrawInArePassedOver) {
    const char* bodies[] = {
        "attributes 19\nresolution 360 480\n",  // no extended information
        "resolution 360 480\nbanks 2\n",
        "resolution 360 480\nmodel 6\nbits 16\n",
        "resolution 360 480\nbits 16\n",
        "resolution 360 480\nstatus 014F\n",
        "attributes 13\nresolution 360 480\n",  // not a graphics mode
    };
    for (const char* body : bodies) {
        SetUp();
        profile(std::string(profileHead) + "modes 120\nmode 120\n" + (std::strncmp(body, "attributes", 10) ? "attributes 1B\n" : "") + body);
        EXPECT_EQ(discoverVesaModes(), 1) << body;
        EXPECT_EQ(modeCount, 11) << body;
    }
}

TEST_F(Display, FailingControllerQueryOrEmptyListAddsNothing) {
    for (const char* head : {"adapter vga\nmemory 512\nvesa 0100\nmodes 101\n", "adapter vga\nmemory 512\nvesa 004F\n"}) {
        SetUp();
        profile(std::string(head) + modeText("101", "resolution 640 480\n"));
        EXPECT_EQ(discoverVesaModes(), 1) << head;
        EXPECT_EQ(modeCount, 11) << head;
        EXPECT_EQ(modeTable[4].windowSegment, 0) << head;
    }
}

TEST_F(Display, FullTableEndsTheWalk) {
    std::string text = std::string(profileHead) + "modes";
    std::string modes;
    for (int i = 0; i < 22; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%X", 0x120 + i);
        text += std::string(" ") + number;
        modes += modeText(number, "resolution 400 300\n");
    }
    text += " 101\n" + modes + modeText("101", "resolution 640 480\n");
    profile(text);
    ASSERT_EQ(discoverVesaModes(), 1);
    EXPECT_EQ(modeCount, 32);
    EXPECT_EQ(modeTable[31].modeNumber, 0x120 + 20);
    EXPECT_EQ(modeTable[4].windowSegment, 0);  // listed after the table filled up
    EXPECT_EQ(AdapterModel::biosCalls(Vbe::getModeInfo), 21u);
}

// A VBE 2.0 BIOS may fill the whole 512-byte VbeInfoBlock; the sanitizers see any write past
// the caller's block, and the model whether the block came cleared.
TEST_F(Display, ControllerBlockHoldsAll512BytesABiosWritesAndComesCleared) {
    for (const char* where : {"rom", "block"}) {
        SetUp();
        profile(std::string("adapter vga\nmemory 512\nvesa 004F\ncontroller-block 512\nmode-list ") + where +
                "\noem A BIOS that writes its whole block\nmodes 101\n" +
                modeText("101", "resolution 640 480\n"));
        ASSERT_EQ(discoverVesaModes(), 1) << where;
        EXPECT_TRUE(AdapterModel::controllerBlockArrivedClear()) << where;
        EXPECT_EQ(modeTable[4].windowSegment, 0xA000) << where;
    }
}

// ---- Mode choice --------------------------------------------------------------------------

void makeAvailable(std::initializer_list<uint16_t> modes) {
    for (uint16_t number : modes) {
        DisplayMode* row = findModeEntry(number);
        row->windowSegment = 0xA000;
        row->bankSize = 65536;
        row->bankStep = 1;
        row->pixelCount = static_cast<int32_t>(row->width) * row->height;
    }
}

TEST_F(Display, ChooseModeTable) {
    struct Case {
        const char* name;
        std::initializer_list<uint16_t> available;
        int16_t ega, black;
        int16_t height, width, colours;
        uint16_t mode, planar;
        int16_t forceBlack;
    } cases[] = {
        {"EGA takes mode 10h whatever the picture", {0x101, 0x107}, 1, 0, 1024, 1280, 256, 0x10, 4, 0},
        {"320x200 in 256 colours", {}, 0, 0, 200, 320, 256, 0x13, 0, 0},
        {"640x480 16 colours without VESA", {}, 0, 0, 480, 640, 16, 0x12, 4, 0},
        {"packed row wins a tie with a planar one", {0x101}, 0, 0, 480, 640, 16, 0x101, 0, 0},
        {"256 colours pass planar rows over", {}, 0, 0, 480, 640, 256, 0x13, 0, 0},
        {"growing towards the smallest that holds", {0x100, 0x101, 0x103}, 0, 0, 420, 640, 256, 0x101, 0, 0},
        {"16 colours let planar rows compete", {}, 0, 0, 350, 640, 16, 0x10, 4, 0},
        {"32 colours do not", {}, 0, 0, 350, 640, 32, 0x13, 0, 0},
        {"too large for every row: the largest", {0x100, 0x101}, 0, 0, 2000, 2000, 256, 0x101, 0, 0},
        {"too large, equal sizes: the earlier row", {0x101}, 0, 0, 2000, 2000, 16, 0x12, 4, 0},
        {"1024 wide is always black at 0", {0x105}, 0, 0, 768, 1024, 256, 0x105, 0, 1},
        {"1280 wide too", {0x107}, 0, 0, 1024, 1280, 256, 0x107, 0, 1},
        {"800 wide follows the option", {0x103}, 0, 1, 600, 800, 256, 0x103, 0, 1},
        {"800 wide without the option", {0x103}, 0, 0, 600, 800, 256, 0x103, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        makeAvailable(c.available);
        egaFlag = c.ega;
        blackOption = c.black;
        uint16_t mode = 0, planar = 0;
        int16_t height = 0, width = 0;
        chooseMode(c.height, c.width, c.colours, &mode, &planar, &height, &width);
        EXPECT_EQ(mode, c.mode) << c.name;
        EXPECT_EQ(planar, c.planar) << c.name;
        EXPECT_EQ(height, findModeEntry(c.mode)->height) << c.name;
        EXPECT_EQ(width, findModeEntry(c.mode)->width) << c.name;
        EXPECT_EQ(activeScreen.forceBlack, c.forceBlack) << c.name;
    }
}

TEST_F(Display, SetUpScreenCentresThePicture) {
    struct Case {
        int16_t ega, height, width, colours;
        uint16_t mode;
        int16_t offsetY, offsetX, bytesPerPlanarLine;
    } cases[] = {
        {1, 200, 320, 16, 0x10, 75, 160, 80},
        {0, 200, 320, 256, 0x13, 0, 0, 0},
        {0, 180, 300, 256, 0x13, 10, 10, 0},
        {0, 199, 319, 256, 0x13, 0, 0, 0},  // one pixel smaller: the half pixel is dropped
        {0, 480, 640, 16, 0x12, 0, 0, 80},
        {0, 500, 700, 256, 0x13, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        machine("vga");
        egaFlag = c.ega;
        setUpScreen(c.height, c.width, c.colours);
        EXPECT_EQ(activeScreen.modeNumber, c.mode);
        EXPECT_EQ(AdapterModel::currentMode(), c.mode);
        EXPECT_EQ(activeScreen.offsetY, c.offsetY) << c.height << "x" << c.width;
        EXPECT_EQ(activeScreen.offsetX, c.offsetX) << c.height << "x" << c.width;
        EXPECT_EQ(activeScreen.bytesPerPlanarLine, c.bytesPerPlanarLine);
        EXPECT_EQ(activeScreen.currentBank, -1);
    }
}

TEST_F(Display, VesaModesAreSetThroughMode13hAndRestoringLeavesTheRow) {
    ASSERT_EQ(discoverVesaModes(), 1);
    saveVideoMode();
    EXPECT_EQ(activeScreen.startupMode, 3);
    setVideoMode(0x101);
    EXPECT_EQ(AdapterModel::biosCalls(VideoBios::setVideoMode), 1u);
    EXPECT_EQ(AdapterModel::biosCalls(Vbe::setMode), 1u);
    EXPECT_EQ(AdapterModel::currentMode(), 0x101);
    EXPECT_EQ(activeScreen.activeMode.modeNumber, 0x101);
    activeScreen.currentBank = 3;
    restoreVideoMode();
    EXPECT_EQ(AdapterModel::currentMode(), 3);
    EXPECT_EQ(activeScreen.activeMode.modeNumber, 0x101);
    EXPECT_EQ(activeScreen.currentBank, -1);
}

// The start-up screen as a DOS user may leave it: a mode set with bit 7 (memory kept), or a
// text screen of 28, 43 or 50 rows. It comes back clean and with its rows, also after a
// picture in each kind of mode.
TEST_F(Display, StartupScreenComesBackCleanWithItsRows) {
    struct Case {
        const char* adapter;
        uint8_t mode;        // AL of the mode set before the program
        int scanLines;       // AH=12h/BL=30h before it: 0 none, 1 350, 2 400
        uint16_t font;       // AX of the font load after it, or 0
        int rows, fontHeight;
    } cases[] = {
        {"svga", 0x83, 0, 0, 25, 16},
        {"svga", 0x03, 0, VideoBios::loadFont8x8, 50, 8},
        {"svga", 0x03, 1, VideoBios::loadFont8x8, 43, 8},
        {"svga", 0x03, 0, VideoBios::loadFont8x14, 28, 14},
        {"svga", 0x83, 0, VideoBios::loadFont8x8, 50, 8},
        {"vga", 0x03, 1, VideoBios::loadFont8x8, 43, 8},
        {"ega", 0x03, 0, VideoBios::loadFont8x8, 43, 8},
        {"ega", 0x83, 0, 0, 25, 14},
    };
    auto dataByte = [](uint16_t offset) { return AdapterModel::peekFar({offset, VideoBios::dataAreaSegment}); };
    for (const Case& c : cases) {
        for (uint16_t picture : {0x12, 0x13, 0x101, 0x10}) {
            machine(c.adapter);
            if (c.scanLines != 0) biosSelectScanLines(static_cast<uint8_t>(c.scanLines));
            biosSetVideoMode(c.mode);
            if (c.font != 0) biosLoadTextFont(c.font);
            std::string what = std::string(c.adapter) + " mode " + std::to_string(c.mode) + " rows " +
                               std::to_string(c.rows) + " picture " + std::to_string(picture);
            ASSERT_EQ(dataByte(VideoBios::textRowsLessOneOffset) + 1, c.rows) << what;
            // What the screen showed before: a character in white on blue.
            farWriteByte({0, 0xB800}, 'X');
            farWriteByte({1, 0xB800}, 0x1F);
            modeCount = builtInModeCount;
            egaFlag = 0;
            ASSERT_EQ(discoverVesaModes(), 1) << what;
            saveVideoMode();
            EXPECT_EQ(activeScreen.startupMode, 3) << what;
            if (egaFlag != 0 && picture != 0x10) continue;
            if (picture >= 0x100 && findModeEntry(picture)->windowSegment == 0) continue;
            setVideoMode(picture);
            for (uint16_t i = 0; i < 4096; ++i) farWriteByte({i, 0xA000}, 0x5A);
            restoreVideoMode();
            EXPECT_EQ(AdapterModel::currentMode(), 3) << what;
            EXPECT_EQ(biosGetVideoMode(), 3) << what;
            EXPECT_EQ(dataByte(VideoBios::textRowsLessOneOffset) + 1, c.rows) << what;
            EXPECT_EQ(dataByte(VideoBios::characterHeightOffset), c.fontHeight) << what;
            int unclean = 0;
            for (uint16_t cell = 0; cell < 80 * c.rows; ++cell) {
                uint8_t character = AdapterModel::peekFar({static_cast<uint16_t>(cell * 2), 0xB800});
                uint8_t attribute = AdapterModel::peekFar({static_cast<uint16_t>(cell * 2 + 1), 0xB800});
                if (character != ' ' || attribute != 0x07) ++unclean;
            }
            EXPECT_EQ(unclean, 0) << what;
        }
    }
}

// ---- Video memory addressing -----------------------------------------------------------

TEST_F(Display, VideoAddressAtBankEnds) {
    ASSERT_EQ(discoverVesaModes(), 1);
    setVideoMode(0x101);
    struct Step {
        uint32_t offset;
        uint16_t segment, pointerOffset, bytesLeft;
        uint32_t moves;
        uint16_t position;
    } steps[] = {
        {0, 0xA000, 0, 65535, 1, 0},
        {65535, 0xA000 + 4095, 15, 1, 1, 0},
        {100, 0xA006, 4, 65436, 1, 0},
        {65536, 0xA000, 0, 65535, 2, 1},
        {65536 + 17, 0xA001, 1, 65519, 2, 1},
        {307199, 0xA000 + 45055 / 16, 45055 % 16, 65536 - 45055, 3, 4},
        {0, 0xA000, 0, 65535, 4, 0},
    };
    uint32_t before = windowMoves();
    for (const Step& s : steps) {
        uint16_t left = 0;
        FarPointer p = videoAddress(s.offset, left);
        EXPECT_EQ(p.segment, s.segment) << s.offset;
        EXPECT_EQ(p.offset, s.pointerOffset) << s.offset;
        EXPECT_EQ(left, s.bytesLeft) << s.offset;
        EXPECT_EQ(windowMoves() - before, s.moves) << s.offset;
        EXPECT_EQ(AdapterModel::windowPosition(0), s.position) << s.offset;
    }
}

TEST_F(Display, VideoAddressInStandardModesAndWithoutBanks) {
    machine("vga");
    setVideoMode(0x13);
    uint16_t left = 0;
    videoAddress(0, left);
    videoAddress(63999, left);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(AdapterModel::windowFunctionCalls().ignored, 1u);  // once after the mode set

    activeScreen.activeMode.bankSize = 0;
    activeScreen.currentBank = 5;
    FarPointer p = videoAddress(0x12345, left);
    EXPECT_EQ(left, 65535);
    EXPECT_EQ(p.segment, 0xA000);
    EXPECT_EQ(p.offset, 0x2345);
    EXPECT_EQ(activeScreen.currentBank, 5);
    EXPECT_EQ(AdapterModel::windowFunctionCalls().ignored, 1u);
}

std::vector<uint8_t> ramp(size_t n, int start = 0) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(start + i * 7);
    return v;
}

TEST_F(Display, RunAcrossABankEndIsSplitWhereTheBankEnds) {
    ASSERT_EQ(discoverVesaModes(), 1);
    setUpScreen(480, 640, 256);
    ASSERT_EQ(activeScreen.modeNumber, 0x101);
    std::vector<uint8_t> pixels = ramp(640, 1);
    startRow256(102, 0);  // screen row 102 begins at 65280
    EXPECT_EQ(rowCursor.linearOffset, 65280u);
    EXPECT_EQ(rowCursor.bytesLeft, 256);
    putPixels256(pixels.data(), 640);
    EXPECT_EQ(AdapterModel::windowPosition(0), 1);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(AdapterModel::peekLinear(65280 + x), pixels[x]) << x;
    EXPECT_EQ(rowCursor.column, 640);
}

TEST_F(Display, RunsOfAWideRowLandSideBySideAndClipAtTheScreen) {
    ASSERT_EQ(discoverVesaModes(), 1);
    setUpScreen(1024, 1300, 256);  // wider than the 1280 mode: offsets 0, the rest dropped
    ASSERT_EQ(activeScreen.modeNumber, 0x107);
    EXPECT_EQ(activeScreen.offsetX, 0);
    std::vector<uint8_t> pixels = ramp(1300, 3);
    startRow256(700, 0);
    putPixels256(pixels.data(), 1024);
    putPixels256(pixels.data() + 1024, 276);
    uint32_t row = 700u * 1280;
    for (int x = 0; x < 1280; ++x) ASSERT_EQ(AdapterModel::peekLinear(row + x), pixels[x]) << x;
    EXPECT_EQ(AdapterModel::peekLinear(row + 1280), 0);  // nothing ran on into the next line
    EXPECT_EQ(rowCursor.column, 1300);
}

TEST_F(Display, RunsClipAtThePicturesWidthOnAWiderScreen) {
    struct Case {
        const char* name;
        int16_t column, count, visible;
    } cases[] = {
        {"whole row and more", 0, 320, 300},
        {"across the right edge", 290, 20, 10},
        {"at the right edge", 300, 5, 0},
        {"inside", 5, 40, 40},
    };
    for (const Case& c : cases) {
        machine("vga");
        setUpScreen(200, 300, 256);  // mode 13h, the picture 10 pixels in from either side
        ASSERT_EQ(activeScreen.offsetX, 10) << c.name;
        std::vector<uint8_t> pixels = ramp(static_cast<size_t>(c.count), 1);
        startRow256(4, c.column);
        putPixels256(pixels.data(), c.count);
        EXPECT_EQ(rowCursor.column, 10 + c.column + c.count) << c.name;
        uint32_t row = 4u * 320;
        for (int x = 0; x < 320; ++x) {
            int at = x - 10 - c.column;
            uint8_t expected = at >= 0 && at < c.visible ? pixels[static_cast<size_t>(at)] : 0;
            ASSERT_EQ(AdapterModel::peekLinear(row + static_cast<uint32_t>(x)), expected) << c.name << " column " << x;
        }
        EXPECT_EQ(AdapterModel::peekLinear(row + 320), 0) << c.name;
    }
}

TEST_F(Display, RowsBelowTheScreenAreDroppedButTheCursorMoves) {
    machine("vga");
    setUpScreen(200, 320, 256);
    std::vector<uint8_t> pixels = ramp(50, 9);
    startRow256(200, 10);
    putPixels256(pixels.data(), 50);
    EXPECT_EQ(rowCursor.column, 60);
    for (uint32_t a = 0; a < 64000; ++a) ASSERT_EQ(AdapterModel::peekLinear(a), 0) << a;
    EXPECT_EQ(AdapterModel::peekLinear(64000 + 10), 0);
}

TEST_F(Display, BanksSmallerThanALineAreWrittenPartByPart) {
    profile(std::string(profileHead) + "modes 130\n" +
            modeText("130", "resolution 1280 1024\nwindow-size 1\ngranularity 1\n"));
    ASSERT_EQ(discoverVesaModes(), 1);
    setUpScreen(1024, 1280, 256);
    ASSERT_EQ(activeScreen.modeNumber, 0x130);
    std::vector<uint8_t> pixels = ramp(1280, 5);
    startRow256(3, 0);
    putPixels256(pixels.data(), 1024);
    putPixels256(pixels.data() + 1024, 256);
    for (int x = 0; x < 1280; ++x) ASSERT_EQ(AdapterModel::peekLinear(3 * 1280 + x), pixels[x]) << x;
}

TEST_F(Display, ClearScreenFillsBankByBank) {
    ASSERT_EQ(discoverVesaModes(), 1);
    setUpScreen(480, 640, 256);
    uint32_t before = windowMoves();
    clearScreen(0x107);  // only the low byte counts
    EXPECT_EQ(windowMoves() - before, 5u);
    EXPECT_EQ(AdapterModel::windowPosition(0), 4);
    for (uint32_t a = 0; a < 307200; ++a) ASSERT_EQ(AdapterModel::peekLinear(a), 7) << a;
    EXPECT_EQ(AdapterModel::peekLinear(307200), 0);
}

TEST_F(Display, ClearScreenInMode13hAndPlanarModes) {
    machine("vga");
    setUpScreen(200, 320, 256);
    clearScreen(42);
    for (uint32_t a = 0; a < 64000; ++a) ASSERT_EQ(AdapterModel::peekLinear(a), 42) << a;
    EXPECT_EQ(AdapterModel::peekLinear(64000), 0);

    setUpScreen(480, 640, 16);
    clearScreen(0x1A);  // the planes take the low four bits
    for (int plane = 0; plane < 4; ++plane) {
        uint8_t expected = (0xA >> plane) & 1 ? 0xFF : 0x00;
        for (uint32_t a = 0; a < 38400; ++a) ASSERT_EQ(AdapterModel::peekPlane(plane, a), expected) << plane << " " << a;
    }
    EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::EnableSetReset), 0);
}

// ---- Planar writers ---------------------------------------------------------------------

// The 4-bit colour of a planar pixel, from the four planes.
int planarPixel(uint32_t bytesPerLine, int row, int column) {
    uint32_t offset = row * bytesPerLine + column / 8;
    int bit = 7 - column % 8, colour = 0;
    for (int plane = 0; plane < 4; ++plane) colour |= ((AdapterModel::peekPlane(plane, offset) >> bit) & 1) << plane;
    return colour;
}

// ---- Padded lines -------------------------------------------------------------------------

TEST_F(Display, LinePitchComesFromBytesPerScanLine) {
    struct Case {
        const char* name;
        std::string body;
        int row;
        uint16_t bytesPerLine;  // 0: the mode is passed over
    } cases[] = {
        {"packed, padded", "resolution 800 600\npitch 1024\n", 6, 1024},
        {"packed, unpadded", "resolution 800 600\n", 6, 800},
        {"packed, no pitch given", "resolution 800 600\npitch 0\n", 6, 800},
        {"packed, pitch shorter than the line", "resolution 800 600\npitch 700\n", 6, 800},
        {"planar, padded", "resolution 800 600\nplanes 4\nbits 4\nmodel 3\nwindow-size 512\npitch 104\n", 5, 104},
        {"planar, padded plane beyond one window",
         "resolution 800 600\nplanes 4\nbits 4\nmodel 3\nwindow-size 512\npitch 128\n", 5, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        const char* number = c.row == 5 ? "102" : "103";
        profile(std::string(profileHead) + "modes " + number + "\n" + modeText(number, c.body));
        ASSERT_EQ(discoverVesaModes(), 1) << c.name;
        const DisplayMode& row = modeTable[c.row];
        EXPECT_EQ(row.windowSegment, c.bytesPerLine != 0 ? 0xA000 : 0) << c.name;
        if (c.bytesPerLine != 0) EXPECT_EQ(row.bytesPerLine, c.bytesPerLine) << c.name;
    }
    SetUp();
    EXPECT_EQ(modeTable[0].bytesPerLine, 320);
    EXPECT_EQ(modeTable[1].bytesPerLine, 80);
    EXPECT_EQ(modeTable[2].bytesPerLine, 80);
}

TEST_F(Display, PackedRowsAndTheClearFollowThePitch) {
    profile(std::string(profileHead) + "modes 105\n" + modeText("105", "resolution 1024 768\npitch 1280\n"));
    ASSERT_EQ(discoverVesaModes(), 1);
    setUpScreen(768, 1024, 256);
    ASSERT_EQ(activeScreen.modeNumber, 0x105);
    clearScreen(9);
    for (uint32_t a = 0; a < 768u * 1280; ++a) ASSERT_EQ(AdapterModel::peekLinear(a), 9) << a;
    EXPECT_EQ(AdapterModel::peekLinear(768u * 1280), 0);
    std::vector<uint8_t> pixels = ramp(1024, 2);
    startRow256(51, 0);  // 65280: the bank ends 256 bytes into the line
    EXPECT_EQ(rowCursor.linearOffset, 51u * 1280);
    putPixels256(pixels.data(), 1024);
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(AdapterModel::peekLinear(51 * 1280 + x), pixels[x]) << x;
    for (int x = 1024; x < 1280; ++x) ASSERT_EQ(AdapterModel::peekLinear(51 * 1280 + x), 9) << x;
    EXPECT_EQ(AdapterModel::windowPosition(0), 1);
}

TEST_F(Display, PlanarRowsAndTheClearFollowThePitch) {
    profile(std::string(profileHead) + "modes 102\n" +
            modeText("102", "resolution 800 600\nplanes 4\nbits 4\nmodel 3\nwindow-size 512\npitch 104\n"));
    ASSERT_EQ(discoverVesaModes(), 1);
    setUpScreen(600, 800, 16);
    ASSERT_EQ(activeScreen.modeNumber, 0x102);
    EXPECT_EQ(activeScreen.bytesPerPlanarLine, 104);
    clearScreen(6);
    for (int plane = 0; plane < 4; ++plane) {
        uint8_t expected = (6 >> plane) & 1 ? 0xFF : 0x00;
        for (uint32_t a = 0; a < 600u * 104; ++a) ASSERT_EQ(AdapterModel::peekPlane(plane, a), expected) << plane << " " << a;
        EXPECT_EQ(AdapterModel::peekPlane(plane, 600u * 104), 0) << plane;
    }
    std::vector<uint8_t> pixels = ramp(800, 1);
    startRowPlanar(599, 0);
    EXPECT_EQ(rowCursor.linearOffset, 599u * 104);
    putPixelsPlanar(pixels.data(), 800);
    for (int x = 0; x < 800; ++x) ASSERT_EQ(planarPixel(104, 599, x), pixels[x] & 15) << x;
    for (int x = 800; x < 832; ++x) ASSERT_EQ(planarPixel(104, 599, x), 6) << x;
}

class Planar : public Display {
protected:
    void SetUp() override {
        Display::SetUp();
        machine("vga");
        setUpScreen(480, 640, 16);
        clearScreen(5);
    }
};

TEST_F(Planar, PixelsChangeOnlyTheirOwnBitsOfEachByte) {
    const uint8_t pixels[] = {1, 2, 3, 12, 15};
    startRowPlanar(7, 13);
    EXPECT_EQ(rowCursor.linearOffset, 7u * 80 + 1);
    EXPECT_EQ(rowCursor.bitMask, 0x0400);
    putPixelsPlanar(pixels, 3);
    EXPECT_EQ(rowCursor.linearOffset, 7u * 80 + 2);
    EXPECT_EQ(rowCursor.bitMask, 0x8000);
    putPixelsPlanar(pixels + 3, 2);  // the next run goes on at the cursor
    for (int x = 0; x < 24; ++x) {
        int expected = x >= 13 && x < 18 ? pixels[x - 13] : 5;
        EXPECT_EQ(planarPixel(80, 7, x), expected) << x;
    }
    for (int x = 0; x < 24; ++x) EXPECT_EQ(planarPixel(80, 6, x), 5) << x;
    EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::GraphicsMode) & 3, 2);
}

TEST_F(Planar, BitMaskWalksFromTheLeftmostPixel) {
    std::vector<uint8_t> pixels(9, 9);
    startRowPlanar(0, 0);
    EXPECT_EQ(rowCursor.bitMask, 0x8000);
    putPixelsPlanar(pixels.data(), 1);
    EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::BitMask), 0x80);
    putPixelsPlanar(pixels.data(), 7);
    EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::BitMask), 0x01);
    putPixelsPlanar(pixels.data(), 1);
    EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::BitMask), 0x80);
    EXPECT_EQ(rowCursor.linearOffset, 1u);
}

TEST_F(Planar, LastPixelOfTheScreenAndValuesAboveFifteen) {
    const uint8_t pixel[] = {17};
    startRowPlanar(479, 639);
    EXPECT_EQ(rowCursor.linearOffset, 479u * 80 + 79);
    putPixelsPlanar(pixel, 1);
    EXPECT_EQ(AdapterModel::graphicsRegister(GraphicsRegister::BitMask), 0x01);
    EXPECT_EQ(planarPixel(80, 479, 639), 1);
}

TEST_F(Planar, PixelsOffTheScreenAreDropped) {
    std::vector<uint8_t> pixels(700, 14);
    startRowPlanar(10, 0);
    putPixelsPlanar(pixels.data(), 700);
    for (int x = 0; x < 640; ++x) ASSERT_EQ(planarPixel(80, 10, x), 14) << x;
    for (int x = 0; x < 64; ++x) ASSERT_EQ(planarPixel(80, 11, x), 5) << x;
    EXPECT_EQ(rowCursor.column, 700);

    startRowPlanar(480, 3);
    putPixelsPlanar(pixels.data(), 10);
    EXPECT_EQ(rowCursor.column, 3);
}

TEST_F(Display, PlanarBankEndMovesTheWindowOnlyWhenAPixelIsWrittenPastIt) {
    ASSERT_EQ(discoverVesaModes(), 1);
    modeTable[4].windowSegment = 0;  // so that 640x480 16 colours gets mode 12h
    setUpScreen(480, 640, 16);
    ASSERT_EQ(activeScreen.modeNumber, 0x12);
    // Banks of 1 KB end part-way through a line of the plane.
    activeScreen.activeMode.bankSize = 1024;
    activeScreen.activeMode.bankStep = 1;
    activeScreen.activeMode.windowFunction = modeTable[4].windowFunction;
    std::vector<uint8_t> pixels(512, 3);
    startRowPlanar(12, 0);  // plane offset 960: 64 bytes before the bank ends
    EXPECT_EQ(rowCursor.bytesLeft, 64);
    uint32_t before = windowMoves();
    putPixelsPlanar(pixels.data(), 512);
    EXPECT_EQ(rowCursor.bytesLeft, 0);
    EXPECT_EQ(windowMoves(), before);
    putPixelsPlanar(pixels.data(), 1);
    EXPECT_EQ(windowMoves(), before + 1);
    EXPECT_EQ(AdapterModel::windowPosition(0), 1);
    EXPECT_EQ(rowCursor.bytesLeft, 1024);
}

// Runs are written a pixel at a time up to a byte's start, then whole bytes while the bank
// holds them, then a pixel at a time again: every start column within a byte, runs shorter
// and longer than a byte, and runs that cross a bank end, in one run of a row or in two.
// Mode 12h is given banks of 1 KB, as in the case above; where a run goes past the bank end,
// the window moves once and the pixels before it are checked.
TEST_F(Display, PlanarRunsOfEveryAlignmentAndLengthAcrossABankEnd) {
    struct Case {
        int16_t column;
        std::vector<int16_t> runs;
    } cases[] = {
        {0, {7}}, {0, {8}}, {0, {9}}, {3, {5}}, {3, {6}}, {3, {21}}, {7, {1, 16}}, {0, {640}},
        {500, {5, 40}},  // the bank ends at column 512: whole bytes on both sides of it
        {505, {30}},     // ... right after the run's head of single pixels
        {507, {5, 1}},   // ... after the last pixel of a run, so the next one moves the window
        {480, {100}},    // ... after 4 whole bytes of a run that goes on past it
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(discoverVesaModes(), 1);
        modeTable[4].windowSegment = 0;
        setUpScreen(480, 640, 16);
        ASSERT_EQ(activeScreen.modeNumber, 0x12);
        clearScreen(5);
        activeScreen.activeMode.bankSize = 1024;
        activeScreen.activeMode.bankStep = 1;
        activeScreen.activeMode.windowFunction = modeTable[4].windowFunction;
        startRowPlanar(12, c.column);  // row 12 of the plane starts 64 bytes before the bank ends
        int total = 0;
        for (int16_t n : c.runs) total += n;
        std::vector<uint8_t> pixels = ramp(static_cast<size_t>(total), 1);
        uint32_t before = windowMoves();
        int done = 0;
        for (int16_t n : c.runs) {
            putPixelsPlanar(pixels.data() + done, n);
            done += n;
        }
        int end = c.column + total;
        std::string label = std::to_string(c.column) + "+" + std::to_string(total);
        EXPECT_EQ(windowMoves() - before, end > 512 ? 1u : 0u) << label;
        EXPECT_EQ(rowCursor.column, end) << label;
        EXPECT_EQ(rowCursor.linearOffset, 12u * 80 + static_cast<uint32_t>(end / 8)) << label;
        EXPECT_EQ(rowCursor.bitMask, 0x8000 >> (end % 8)) << label;
        EXPECT_EQ(rowCursor.bytesLeft, end > 512 ? 1024 - (end - 512) / 8 : 64 - end / 8) << label;
        for (int x = 0; x < 512; ++x) {
            int expected = x >= c.column && x < end ? pixels[x - c.column] & 15 : 5;
            ASSERT_EQ(planarPixel(80, 12, x), expected) << label << " column " << x;
        }
        for (int x = 0; x < 640; ++x) ASSERT_EQ(planarPixel(80, 11, x), 5) << label << " column " << x;
    }
}

// ---- Transparency and disposal through the viewer -----------------------------------------

// The pixel of the picture at a row and column, in whichever kind of mode is in force.
int screenPixel(int row, int column) {
    const ActiveScreen& s = activeScreen;
    int y = row + s.offsetY, x = column + s.offsetX;
    if (s.planar != 0) return planarPixel(static_cast<uint32_t>(s.bytesPerPlanarLine), y, x);
    return AdapterModel::peekLinear(static_cast<uint32_t>(y) * s.activeMode.bytesPerLine + static_cast<uint32_t>(x));
}

gifbuild::Image filled(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t index) {
    gifbuild::Image image;
    image.left = left;
    image.top = top;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, index);
    return image;
}

struct ModeCase {
    const char* name;
    const char* adapter;  // null: the profile with 1 KB banks
    int16_t height, width;
    int bits;
    uint16_t mode;
};

const char* const smallBanks = "modes 130\nmode 130\nattributes 1B\nresolution 1280 1024\nwindow-size 1\ngranularity 1\n";

class Composing : public Display {
protected:
    void showOn(const ModeCase& m, const gifbuild::GifBuilder& gif) {
        SetUp();
        if (m.adapter != nullptr) machine(m.adapter);
        else profile(std::string(profileHead) + smallBanks);
        ASSERT_EQ(discoverVesaModes(), 1) << m.name;
        std::string path = folder.path("picture.gif");
        gif.save(path);
        GifViewer viewer(path.c_str());
        ASSERT_EQ(viewer.completed, 1) << m.name;
        ASSERT_EQ(activeScreen.modeNumber, m.mode) << m.name;
    }
    TempFolder folder;
};

// Each stretch of transparent pixels (index 3) leaves the first image (index 1) in view and
// everything round it gets the second image's index 2.
TEST_F(Composing, TransparentStretchesLeaveTheEarlierImageInEveryKindOfMode) {
    struct Case {
        ModeCase mode;
        int row, column, length;
    } cases[] = {
        {{"mode 13h", "vga", 200, 320, 8, 0x13}, 5, 100, 10},
        {{"mode 13h, at the right edge", "vga", 200, 320, 8, 0x13}, 6, 310, 10},
        {{"banked, across the bank end", "svga", 480, 640, 8, 0x101}, 102, 250, 12},
        {{"banked, from the bank end on", "svga", 480, 640, 8, 0x101}, 102, 256, 3},
        {{"banked, up to the bank end", "svga", 480, 640, 8, 0x101}, 102, 250, 6},
        {{"banked, at the right edge", "svga", 480, 640, 8, 0x101}, 300, 630, 10},
        {{"banks of 1 KB, a line of banks", nullptr, 1024, 1280, 8, 0x130}, 3, 100, 1000},
        {{"mode 12h, inside a byte", "vga", 480, 640, 4, 0x12}, 7, 13, 3},
        {{"mode 12h, over bytes", "vga", 480, 640, 4, 0x12}, 7, 5, 20},
        {{"mode 12h, at the right edge", "vga", 480, 640, 4, 0x12}, 9, 636, 4},
        {{"mode 10h on an EGA", "ega", 350, 640, 4, 0x10}, 20, 100, 9},
    };
    for (const Case& c : cases) {
        const ModeCase& m = c.mode;
        int length = c.length > m.width - c.column ? m.width - c.column : c.length;
        gifbuild::Image second = filled(0, 0, static_cast<uint16_t>(m.width), static_cast<uint16_t>(m.height), 2);
        for (int x = 0; x < length; ++x) second.pixels[static_cast<size_t>(c.row) * m.width + c.column + x] = 3;
        gifbuild::GifBuilder gif;
        gif.header().screen(static_cast<uint16_t>(m.width), static_cast<uint16_t>(m.height), gifbuild::spreadTable(m.bits));
        gif.image(filled(0, 0, static_cast<uint16_t>(m.width), static_cast<uint16_t>(m.height), 1));
        gif.graphicControl(0, 3).image(second).trailer();
        ASSERT_NO_FATAL_FAILURE(showOn(m, gif));
        for (int y = c.row - 1; y <= c.row + 1; ++y) {
            for (int x = 0; x < m.width; ++x) {
                int expected = y == c.row && x >= c.column && x < c.column + length ? 1 : 2;
                ASSERT_EQ(screenPixel(y, x), expected) << m.name << ": row " << y << " column " << x;
            }
        }
    }
}

// Runs with transparent pixels (index 0) in stretches of 1 to 40, written in pieces as the
// viewer's chunks come, over a screen cleared to 9: each pixel is the run's or, where
// transparent, still 9. (The planar modes write stretch by stretch through the viewer.)
TEST_F(Composing, OpaqueWriterPassesTransparentPixelsOverInThePackedModes) {
    struct Case {
        ModeCase mode;
        int row, column, length, piece;
    } cases[] = {
        {{"mode 13h, to the right edge and past it", "vga", 200, 320, 8, 0x13}, 7, 100, 260, 100},
        {{"banked, over the bank end", "svga", 480, 640, 8, 0x101}, 102, 3, 637, 1024},
        {{"banked, over the bank end, in pieces", "svga", 480, 640, 8, 0x101}, 102, 0, 640, 37},
        {{"banks of 1 KB", nullptr, 1024, 1280, 8, 0x130}, 5, 0, 1280, 1024},
    };
    for (const Case& c : cases) {
        const ModeCase& m = c.mode;
        gifbuild::GifBuilder gif;
        gif.header().screen(static_cast<uint16_t>(m.width), static_cast<uint16_t>(m.height), gifbuild::spreadTable(m.bits), 0, 9);
        gif.image(filled(0, 0, 1, 1, 9)).trailer();
        ASSERT_NO_FATAL_FAILURE(showOn(m, gif));
        std::vector<uint8_t> run(static_cast<size_t>(c.length));
        uint32_t state = 7;
        for (size_t i = 0; i < run.size();) {
            state = state * 1103515245u + 12345u;
            size_t stretch = 1 + (state >> 16) % 40;
            bool transparent = (state >> 8) & 1;
            for (size_t k = 0; k < stretch && i < run.size(); ++k, ++i)
                run[i] = transparent ? 0 : static_cast<uint8_t>(1 + (i * 5 + k) % ((1 << m.bits) - 1));
        }
        startRow256(static_cast<int16_t>(c.row), static_cast<int16_t>(c.column));
        for (int done = 0; done < c.length; done += c.piece)
            putOpaquePixels256(run.data() + done, static_cast<int16_t>(std::min(c.piece, c.length - done)), 0);
        EXPECT_EQ(rowCursor.column, activeScreen.offsetX + c.column + c.length) << m.name;
        for (int y = c.row - 1; y <= c.row + 1; ++y) {
            for (int x = 0; x < m.width; ++x) {
                int at = x - c.column;
                int expected = y == c.row && at >= 0 && at < c.length && run[static_cast<size_t>(at)] != 0
                                   ? run[static_cast<size_t>(at)] : 9;
                ASSERT_EQ(screenPixel(y, x), expected) << m.name << ": row " << y << " column " << x;
            }
        }
    }
}

// The second image reaches past the screen's right edge and below the picture; its
// rectangle goes back to the background (index 4) as far as the screen shows it.
TEST_F(Composing, DisposalToTheBackgroundCutToTheScreen) {
    const ModeCase modes[] = {
        {"banked", "svga", 480, 640, 8, 0x101},
        {"mode 13h", "vga", 200, 320, 8, 0x13},
        {"mode 12h", "vga", 480, 640, 4, 0x12},
    };
    for (const ModeCase& m : modes) {
        int top = m.height - 120, left = m.width - 100;
        gifbuild::GifBuilder gif;
        gif.header().screen(static_cast<uint16_t>(m.width), static_cast<uint16_t>(m.height), gifbuild::spreadTable(m.bits), 0, 4);
        gif.image(filled(0, 0, static_cast<uint16_t>(m.width), static_cast<uint16_t>(m.height), 1));
        gif.graphicControl(0, -1, 2).image(filled(static_cast<uint16_t>(left), static_cast<uint16_t>(top), 500, 200, 2));
        gif.image(filled(0, 0, 1, 1, 3)).trailer();
        ASSERT_NO_FATAL_FAILURE(showOn(m, gif));
        EXPECT_EQ(screenPixel(0, 0), 3) << m.name;
        for (int y = top - 1; y < m.height; ++y) {
            for (int x = left - 1; x < m.width; ++x) {
                int expected = y >= top && x >= left ? 4 : 1;
                ASSERT_EQ(screenPixel(y, x), expected) << m.name << ": row " << y << " column " << x;
            }
        }
    }
}

// ---- Palette ------------------------------------------------------------------------------

std::vector<uint8_t> table(std::initializer_list<std::array<uint8_t, 3>> entries) {
    std::vector<uint8_t> out;
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

TEST_F(Display, PaletteComponentsLoseTheirTwoLowBits) {
    machine("vga");
    setUpScreen(200, 320, 256);
    std::vector<uint8_t> colours = table({{255, 252, 3}, {128, 0, 64}});
    loadPalette(2, colours.data());
    EXPECT_EQ(std::vector<uint8_t>(paletteBuffer, paletteBuffer + 6), (std::vector<uint8_t>{63, 63, 0, 32, 0, 16}));
    DacColour first = AdapterModel::dacEntry(0), second = AdapterModel::dacEntry(1), third = AdapterModel::dacEntry(2);
    EXPECT_EQ(first.red, 63);
    EXPECT_EQ(first.blue, 0);
    EXPECT_EQ(second.red, 32);
    EXPECT_EQ(third.red + third.green + third.blue, 0);  // sent as the buffer held it
}

TEST_F(Display, PaletteCountIsCutTo256) {
    machine("vga");
    setUpScreen(200, 320, 256);
    std::vector<uint8_t> colours(300 * 3, 200);
    loadPalette(300, colours.data());
    EXPECT_EQ(AdapterModel::dacEntry(255).green, 50);
    loadPalette(0, colours.data());  // nothing converted, the buffer still sent
    EXPECT_EQ(AdapterModel::dacEntry(255).green, 50);
}

TEST_F(Display, VgaPaletteRegistersAreTheIdentityInEveryMode) {
    machine("vga");
    setUpScreen(480, 640, 16);  // the mode set leaves 14h in register 6
    std::vector<uint8_t> colours(16 * 3, 100);
    loadPalette(16, colours.data());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(AdapterModel::paletteRegister(i), i);
    EXPECT_EQ(AdapterModel::paletteRegister(16), 0);
}

TEST_F(Display, EgaRegisterValues) {
    struct Case {
        std::array<uint8_t, 3> colour;
        uint8_t value;
    } cases[] = {{{255, 0, 0}, 0x24}, {{255, 255, 255}, 0x3F}, {{128, 128, 128}, 0x07},
                 {{64, 64, 64}, 0x38}, {{0, 0, 0}, 0x00}, {{40, 80, 120}, 0x18}};
    machine("ega");
    ASSERT_EQ(discoverVesaModes(), 1);
    setUpScreen(350, 640, 16);
    std::vector<uint8_t> colours;
    for (const Case& c : cases) colours.insert(colours.end(), c.colour.begin(), c.colour.end());
    activeScreen.forceBlack = 1;  // never used with an EGA
    loadPalette(6, colours.data());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(egaPaletteRegisters[i], cases[i].value) << i;
        EXPECT_EQ(AdapterModel::paletteRegister(static_cast<int>(i)), cases[i].value) << i;
    }
    EXPECT_EQ(egaColourBits(63), 9);
    EXPECT_EQ(egaColourBits(32), 1);
    EXPECT_EQ(egaColourBits(16), 8);
    EXPECT_EQ(egaColourBits(15), 0);
}

TEST_F(Display, ForceBlackBlackensEntryZeroInTheBufferToo) {
    machine("vga");
    blackOption = 1;
    setUpScreen(200, 320, 256);
    std::vector<uint8_t> colours = table({{40, 80, 120}, {8, 8, 8}});
    loadPalette(2, colours.data());
    DacColour zero = AdapterModel::dacEntry(0);
    EXPECT_EQ(zero.red + zero.green + zero.blue, 0);
    EXPECT_EQ(paletteBuffer[0] + paletteBuffer[1] + paletteBuffer[2], 0);
    EXPECT_EQ(AdapterModel::dacEntry(1).red, 2);
}

TEST_F(Display, EntryZeroIsShownBlackOnlyWhereTheDacIsForcedSo) {
    struct Case {
        const char* adapter;
        int16_t black, ega, height, width;
        bool shownBlack;
    } cases[] = {
        {"vga", 0, 0, 200, 320, false},
        {"vga", 1, 0, 200, 320, true},
        {"svga", 0, 0, 768, 1024, true},
        {"svga", 1, 1, 200, 320, false},  // the EGA's palette registers know no forced black
    };
    for (const Case& c : cases) {
        SetUp();
        machine(c.adapter);
        ASSERT_EQ(discoverVesaModes(), 1);
        blackOption = c.black;
        egaFlag = c.ega;
        setUpScreen(c.height, c.width, 256);
        EXPECT_EQ(entryZeroShownBlack(), c.shownBlack) << c.adapter << " -b " << c.black << " -e " << c.ega;
    }
}

}  // namespace
