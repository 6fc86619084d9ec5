// The display backends' pieces that need no window or terminal: terminal key decoding, the
// 4:3 placement, the text screen and its font, the choice of display.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/video_bios.h"
#include "platform/host/adapter_model.h"
#include "platform/host/host_settings.h"
#include "platform/host/running_machine.h"
#include "platform/host/model/machine.h"
#include "platform/host/monitor/monitor_view.h"
#include "platform/host/monitor/pc_font.h"
#include "platform/host/monitor/pc_keys.h"
#include "platform/host/model/text_screen.h"
#include "platform/host/monitor/pc_characters.h"
#include "platform/platform.h"

namespace {

struct Bytes {
    const char* text;
    KeyStroke key;
};

TEST(TerminalKeys, SequencesOfTheCommonTerminalsGivePcCodes) {
    const Bytes cases[] = {
        {"a", {'a', 0}},           {"A", {'A', 0}},           {"~", {'~', 0}},
        {"\r", {13, 0}},           {"\n", {13, 0}},           {"\t", {9, 0}},
        {"\x7f", {8, 0}},          {"\x08", {8, 0}},          {"\x01", {1, 0}},
        {"\x1b[A", {0, 72}},       {"\x1b[B", {0, 80}},       {"\x1b[C", {0, 77}},
        {"\x1b[D", {0, 75}},       {"\x1bOA", {0, 72}},       {"\x1bOD", {0, 75}},
        {"\x1b[H", {0, 71}},       {"\x1b[F", {0, 79}},       {"\x1bOH", {0, 71}},
        {"\x1b[1~", {0, 71}},      {"\x1b[4~", {0, 79}},      {"\x1b[7~", {0, 71}},
        {"\x1b[8~", {0, 79}},      {"\x1b[5~", {0, 73}},      {"\x1b[6~", {0, 81}},
        {"\x1b[2~", {0, 82}},      {"\x1b[3~", {0, 83}},      {"\x1bOP", {0, 59}},
        {"\x1bOS", {0, 62}},       {"\x1b[15~", {0, 63}},     {"\x1b[17~", {0, 64}},
        {"\x1b[21~", {0, 68}},     {"\x1b[11~", {0, 59}},     {"\x1b[[A", {0, 59}},
        {"\x1b[[E", {0, 63}},      {"\x1b[1;5A", {0, 72}},    {"\x1b[3;2~", {0, 83}},
        {"\xc3\xa9", {130, 0}},    {"\xc3\x9c", {154, 0}},    {"\xe2\x96\x80", {223, 0}},
        {"\xc2\xa3", {156, 0}},
    };
    for (const Bytes& c : cases) {
        std::string bytes = c.text;
        KeyStroke key{};
        size_t used = 0;
        TerminalInput got = decodeTerminalInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                false, key, used);
        EXPECT_EQ(got, TerminalInput::key) << testing::PrintToString(bytes);
        EXPECT_EQ(used, bytes.size()) << testing::PrintToString(bytes);
        EXPECT_EQ(key.code, c.key.code) << testing::PrintToString(bytes);
        EXPECT_EQ(key.scanCode, c.key.scanCode) << testing::PrintToString(bytes);
    }
}

// NUL, which terminals send for Ctrl+2 or Ctrl+Space, is Ctrl+2 as the PC gives it: never a
// key of two zero codes, which no PC gives.
TEST(TerminalKeys, NulIsCtrl2) {
    const uint8_t nul[] = {0};
    KeyStroke key{};
    size_t used = 0;
    ASSERT_EQ(decodeTerminalInput(nul, 1, false, key, used), TerminalInput::key);
    EXPECT_EQ(key.code, 0);
    EXPECT_EQ(key.scanCode, 3);
    EXPECT_EQ(used, 1u);
}

TEST(TerminalKeys, ALoneEscapeWaitsForTheRestThenIsEscape) {
    const uint8_t esc[] = {0x1b};
    KeyStroke key{};
    size_t used = 0;
    EXPECT_EQ(decodeTerminalInput(esc, 1, false, key, used), TerminalInput::incomplete);
    ASSERT_EQ(decodeTerminalInput(esc, 1, true, key, used), TerminalInput::key);
    EXPECT_EQ(key.code, 27);
    EXPECT_EQ(used, 1u);
    for (const char* start : {"\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[[", "\xc3", "\xe2\x96"}) {
        std::string bytes = start;
        EXPECT_EQ(decodeTerminalInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, key, used),
                  TerminalInput::incomplete)
            << testing::PrintToString(bytes);
    }
    // Escape followed at once by a character: Escape, then the character on its own.
    const uint8_t escapeThenX[] = {0x1b, 'x'};
    ASSERT_EQ(decodeTerminalInput(escapeThenX, 2, false, key, used), TerminalInput::key);
    EXPECT_EQ(key.code, 27);
    EXPECT_EQ(used, 1u);
}

TEST(TerminalKeys, SequencesWithNoPcKeyAreSkippedWhole) {
    // Overlong forms of UTF-8 (NUL, 'A', '/') and a code past Unicode's last give nothing either.
    for (const char* text : {"\x1b[99~", "\x1b[Z", "\x1b[200~", "\x1bOZ", "\x1b[?1;2c", "\xe4\xb8\x80", "\xc0\x80",
                             "\xc1\x81", "\xe0\x80\xaf", "\xf0\x80\x80\x80", "\xf4\x90\x80\x80"}) {
        std::string bytes = std::string(text) + "q";
        KeyStroke key{};
        size_t used = 0;
        EXPECT_EQ(decodeTerminalInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, key, used),
                  TerminalInput::ignored)
            << testing::PrintToString(bytes);
        EXPECT_EQ(used, bytes.size() - 1) << testing::PrintToString(bytes);
    }
}

TEST(FourByThree, PicturesSitCentredAtTheMonitorsAspect) {
    const struct { int width, height; double aspect; ScreenRect expected; } cases[] = {
        {960, 720, 1.0, {0, 0, 960, 720}},      {1920, 1080, 1.0, {240, 0, 1440, 1080}},
        {800, 800, 1.0, {0, 100, 800, 600}},    {80, 48, 1.0, {8, 0, 64, 48}},
        {100, 60, 1.0, {10, 0, 80, 60}},        {200, 40, 0.5, {86, 0, 27, 40}},
        {80, 48, 2.0, {0, 9, 80, 30}},          {0, 10, 1.0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ScreenRect got = fitFourByThree(c.width, c.height, c.aspect);
        EXPECT_EQ(got.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(got.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(got.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(got.height, c.expected.height) << c.width << "x" << c.height;
    }
}

std::string rowText(const Machine& m, int row) {
    std::string text;
    for (int column = 0; column < 80; ++column) text += static_cast<char>(textCellAt(m, row, column).character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(TextScreen, MessagesGoWhereDosPutsThemAndScroll) {
    AdapterModel::reset("vga");
    Machine& m = machine();
    biosSetVideoMode(0x03);
    writeTeletype(m, "Cannot open file a.gif\n", 23);
    writeTeletype(m, "No GIF", 6);
    writeTeletype(m, "\rX\b", 3);
    EXPECT_EQ(rowText(m, 0), "Cannot open file a.gif");
    EXPECT_EQ(rowText(m, 1), "Xo GIF");
    int row = 0, column = 0;
    textCursor(m, row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    // A mode set clears the screen and puts the cursor home.
    biosSetVideoMode(0x03);
    writeTeletype(m, "Invalid file b.gif\n", 19);
    EXPECT_EQ(rowText(m, 0), "Invalid file b.gif");
    EXPECT_EQ(rowText(m, 1), "");
    for (int i = 0; i < 30; ++i) {
        std::string line = "line " + std::to_string(i) + "\n";
        writeTeletype(m, line.data(), line.size());
    }
    EXPECT_EQ(rowText(m, 0), "line 6");
    EXPECT_EQ(rowText(m, 23), "line 29");
    EXPECT_EQ(rowText(m, 24), "");
    TextCell cell = textCellAt(m, 0, 0);
    EXPECT_EQ(cell.foreground[0], 170);  // light grey on black, attribute 07h
    EXPECT_EQ(cell.background[0], 0);
}

TEST(TextScreen, NothingIsWrittenInAGraphicsMode) {
    AdapterModel::reset("vga");
    Machine& m = machine();
    biosSetVideoMode(0x13);
    writeTeletype(m, "hidden", 6);
    biosSetVideoMode(0x83);  // text mode, memory kept
    EXPECT_EQ(rowText(m, 0), "");
}

TEST(TextScreen, CodePage437BothWays) {
    const struct { uint8_t pc; uint16_t unicode; } cases[] = {
        {'A', 'A'}, {0x01, 0x263A}, {0x80, 0x00C7}, {0x9C, 0x00A3}, {0xB0, 0x2591},
        {0xC4, 0x2500}, {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xFE, 0x25A0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicodeOfPcCharacter(c.pc), c.unicode) << int(c.pc);
        uint8_t back = 0;
        ASSERT_TRUE(pcCharacterOfUnicode(c.unicode, back)) << int(c.pc);
        if (c.pc >= 0x20) EXPECT_EQ(back, c.pc);
    }
}

TEST(PcFontFile, TheConsoleFontPackagesFontHasThePcShapes) {
    PcFont font;
    std::string error;
    if (!loadInstalledPcFont(font, error)) GTEST_SKIP() << error;
    EXPECT_EQ(font.width, 8);
    EXPECT_EQ(font.height, 16);
    EXPECT_GE(font.glyphCount, 256);
    // Full block DBh: every dot lit. Space: none. Horizontal line C4h: one row across.
    int full = 0, space = 0, lineRows = 0;
    for (int y = 0; y < 16; ++y) {
        int across = 0;
        for (int x = 0; x < 8; ++x) {
            full += font.lit(0xDB, x, y);
            space += font.lit(' ', x, y);
            across += font.lit(0xC4, x, y);
        }
        if (across == 8) ++lineRows;
    }
    EXPECT_EQ(full, 128);
    EXPECT_EQ(space, 0);
    EXPECT_GE(lineRows, 1);
}

TEST(PcFontFile, FilesThatAreNoFontAreRefused) {
    std::string path = testing::TempDir() + "gifview_not_a_font";
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("\x36\x04\x00\x10 too short", file);
    fclose(file);
    PcFont font;
    std::string error;
    EXPECT_FALSE(loadPcFont(path, font, error));
    EXPECT_FALSE(font.loaded());
    EXPECT_FALSE(loadPcFont(path + ".missing", font, error));
    unlink(path.c_str());
}

TEST(TextScreen, DrawnInNineDotCells) {
    PcFont font;
    std::string error;
    if (!loadInstalledPcFont(font, error)) GTEST_SKIP() << error;
    AdapterModel::reset("vga");
    Machine& m = machine();
    biosSetVideoMode(0x03);
    const char text[] = "\xdb\xc4";
    writeTeletype(m, text, 2);
    RgbImage image;
    monitorPicture(m, font, image);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    auto lit = [&](int x, int y) { return image.pixels[(static_cast<size_t>(y) * 720 + x) * 3] != 0; };
    // The full block fills its eight dots, and the ninth as a line-drawing character.
    EXPECT_TRUE(lit(0, 5));
    EXPECT_TRUE(lit(8, 5));
    // The cursor is an underline after the second character.
    EXPECT_TRUE(lit(18, 13));
    EXPECT_FALSE(lit(18, 5));
}

// A screen of one colour is told without drawing it, and its colour is the one the picture
// would show; one pixel of another value anywhere, even the last, or a text screen, is not.
TEST(MonitorOfOneColour, GraphicsScreensOfOneValueOnly) {
    struct Case {
        const char* name;
        uint8_t mode;
        uint32_t writtenAt;  // a byte written FFh at A000:writtenAt; none when 0
        bool oneColour;
    } cases[] = {
        {"13h as set", 0x13, 0, true},        {"13h, its last pixel", 0x13, 63999, false},
        {"13h, its first row", 0x13, 5, false}, {"12h as set", 0x12, 0, true},
        {"12h, its last byte", 0x12, 38399, false}, {"text", 0x03, 0, false},
    };
    for (const Case& c : cases) {
        AdapterModel::reset("vga");
        Machine& m = machine();
        biosSetVideoMode(c.mode);
        uint8_t colours[256 * 3] = {};
        colours[0] = 42;  // entry 0 dark red, so that the colour must come through the DAC
        biosSetDacBlock(colours);
        if (c.writtenAt != 0) farWriteByte({static_cast<uint16_t>(c.writtenAt), 0xA000}, 0xFF);
        uint32_t colour = 0;
        EXPECT_EQ(monitorOfOneColour(m, colour), c.oneColour) << c.name;
        if (!c.oneColour) continue;
        PcFont font;
        RgbImage image;
        monitorPicture(m, font, image);
        EXPECT_EQ(colour, static_cast<uint32_t>(image.pixels[0]) << 16 | image.pixels[1] << 8 | image.pixels[2]) << c.name;
        EXPECT_NE(colour, 0u) << c.name;
    }
}

std::map<std::string, std::string> environment;

const char* fakeEnvironment(const char* name) {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

TEST(DisplayChoice, NamesOptionsAndTheDefault) {
    const struct { std::map<std::string, std::string> variables; const char* display; bool windowed; } cases[] = {
        {{}, "none", false},
        {{{"GIFVIEW_DISPLAY", "none"}, {"DISPLAY", ":99"}}, "none", false},
        {{{"GIFVIEW_WINDOWED", "1"}}, "none", true},
        {{{"GIFVIEW_WINDOWED", "0"}}, "none", false},
    };
    // Under the test runner standard output is no terminal, and no desktop is named.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) GTEST_SKIP() << "run from a terminal";
    for (const auto& c : cases) {
        environment = c.variables;
        HostSettings settings;
        std::string error;
        ASSERT_TRUE(readSettings(fakeEnvironment, settings, error)) << error;
        EXPECT_STREQ(settings.display->name, c.display);
        EXPECT_EQ(settings.displayOptions.windowed, c.windowed);
    }
    const struct { std::map<std::string, std::string> variables; const char* message; } bad[] = {
        {{{"GIFVIEW_WINDOWED", "yes"}}, "GIFVIEW_WINDOWED: 'yes' is neither 0 nor 1"},
        {{{"GIFVIEW_DISPLAY", "window"}}, "GIFVIEW_DISPLAY: 'window' is not available here: no desktop"},
        {{{"GIFVIEW_DISPLAY", "terminal"}}, "GIFVIEW_DISPLAY: 'terminal' is not available here: standard input"},
        {{{"GIFVIEW_DISPLAY", "tv"}}, "GIFVIEW_DISPLAY: 'tv' is not a display (none, window, terminal)"},
    };
    for (const auto& b : bad) {
        environment = b.variables;
        HostSettings settings;
        std::string error;
        EXPECT_FALSE(readSettings(fakeEnvironment, settings, error));
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

}  // namespace
