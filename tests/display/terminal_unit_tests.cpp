// The terminal display's pieces that need no terminal: what it finds a terminal can do, from
// the environment and from answers to its query, and the picture in cells and in images.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/host_settings.h"
#include "platform/host/monitor/chafa_library.h"
#include "platform/host/monitor/terminal_abilities.h"
#include "platform/host/monitor/terminal_picture.h"
#include "platform/host/monitor/terminal_reader.h"

namespace {

// NAME=value strings as a null-terminated array, as `environ`.
class Environment {
public:
    Environment(std::initializer_list<const char*> entries) : strings_(entries.begin(), entries.end()) {
        for (std::string& s : strings_) pointers_.push_back(&s[0]);
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

const char* pixelsName(TerminalPixels pixels) {
    return pixels == TerminalPixels::sixel ? "sixel" : pixels == TerminalPixels::kitty ? "kitty" : "characters";
}

const char* coloursName(TerminalColours colours) {
    switch (colours) {
        case TerminalColours::direct: return "direct";
        case TerminalColours::palette256: return "256";
        case TerminalColours::sixteen: return "16";
        case TerminalColours::none: return "none";
    }
    return "?";
}

TEST(TerminalAbilities, FoundFromTheEnvironment) {
    const struct {
        std::initializer_list<const char*> environment;
        TerminalPixels pixels;
        TerminalColours colours;
        bool asks;
    } cases[] = {
        {{"TERM=xterm-256color", "COLORTERM=truecolor"}, TerminalPixels::characters, TerminalColours::direct, true},
        {{"TERM=xterm"}, TerminalPixels::characters, TerminalColours::palette256, true},
        {{"TERM=xterm", "COLORTERM=24bit"}, TerminalPixels::characters, TerminalColours::direct, true},
        {{"TERM=screen-256color"}, TerminalPixels::characters, TerminalColours::palette256, true},
        {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, TerminalPixels::characters,
         TerminalColours::palette256, true},
        {{"TERM=xterm-16color"}, TerminalPixels::characters, TerminalColours::sixteen, true},
        // The -color names are 16-colour terminals, though libchafa's database answers 256.
        {{"TERM=xterm-color"}, TerminalPixels::characters, TerminalColours::sixteen, true},
        {{"TERM=rxvt-color"}, TerminalPixels::characters, TerminalColours::sixteen, true},
        {{"TERM=xterm-8color"}, TerminalPixels::characters, TerminalColours::sixteen, true},
        {{"TERM=linux"}, TerminalPixels::characters, TerminalColours::sixteen, false},
        {{"TERM=linux", "COLORTERM=truecolor"}, TerminalPixels::characters, TerminalColours::sixteen, false},
        {{"TERM=dumb"}, TerminalPixels::characters, TerminalColours::none, false},
        {{}, TerminalPixels::characters, TerminalColours::none, false},
        {{"TERM=xterm-kitty"}, TerminalPixels::kitty, TerminalColours::direct, false},
        {{"TERM=foot"}, TerminalPixels::sixel, TerminalColours::palette256, true},
        {{"TERM=mlterm"}, TerminalPixels::sixel, TerminalColours::palette256, true},
        {{"TERM=xterm-256color", "TERM_PROGRAM=WezTerm"}, TerminalPixels::sixel, TerminalColours::direct, true},
    };
    for (const auto& c : cases) {
        Environment environment(c.environment);
        std::string name;
        for (const char* entry : c.environment) name += std::string(entry) + " ";
        TerminalAbilities found = terminalAbilities(TerminalChoice::detect, environment.get(), TerminalAnswers{});
        EXPECT_STREQ(pixelsName(found.pixels), pixelsName(c.pixels)) << name;
        EXPECT_STREQ(coloursName(found.colours), coloursName(c.colours)) << name;
        EXPECT_EQ(terminalQueryWanted(TerminalChoice::detect, environment.get()), c.asks) << name;
    }
}

TEST(TerminalAbilities, TheTerminalsAnswersDecideTheImages) {
    Environment xterm({"TERM=xterm-256color"});
    TerminalAnswers sixel;
    sixel.answered = true;
    sixel.sixel = true;
    TerminalAnswers kitty = sixel;
    kitty.kitty = true;
    TerminalAnswers neither;
    neither.answered = true;
    EXPECT_EQ(terminalAbilities(TerminalChoice::detect, xterm.get(), sixel).pixels, TerminalPixels::sixel);
    EXPECT_EQ(terminalAbilities(TerminalChoice::detect, xterm.get(), kitty).pixels, TerminalPixels::kitty);
    EXPECT_EQ(terminalAbilities(TerminalChoice::detect, xterm.get(), neither).pixels, TerminalPixels::characters);
    // The colours of the characters still come from the environment.
    EXPECT_EQ(terminalAbilities(TerminalChoice::detect, xterm.get(), sixel).colours, TerminalColours::direct);
    // A terminal called foot that says it takes no sixels (another one behind the same name).
    Environment foot({"TERM=foot"});
    EXPECT_EQ(terminalAbilities(TerminalChoice::detect, foot.get(), neither).pixels, TerminalPixels::characters);
    // No answer at all: the environment alone.
    EXPECT_EQ(terminalAbilities(TerminalChoice::detect, foot.get(), TerminalAnswers{}).pixels,
              TerminalPixels::sixel);
}

TEST(TerminalAbilities, GifviewTerminalSaysItInstead) {
    Environment linuxConsole({"TERM=linux"});
    TerminalAnswers kitty;
    kitty.answered = kitty.kitty = true;
    const struct {
        const char* name;
        TerminalPixels pixels;
        TerminalColours colours;
    } cases[] = {
        {"sixel", TerminalPixels::sixel, TerminalColours::sixteen},
        {"kitty", TerminalPixels::kitty, TerminalColours::sixteen},
        {"truecolor", TerminalPixels::characters, TerminalColours::direct},
        {"256", TerminalPixels::characters, TerminalColours::palette256},
        {"16", TerminalPixels::characters, TerminalColours::sixteen},
        {"ascii", TerminalPixels::characters, TerminalColours::none},
    };
    for (const auto& c : cases) {
        TerminalChoice choice = TerminalChoice::detect;
        ASSERT_TRUE(terminalChoiceOfName(c.name, choice)) << c.name;
        EXPECT_FALSE(terminalQueryWanted(choice, linuxConsole.get())) << c.name;
        TerminalAbilities found = terminalAbilities(choice, linuxConsole.get(), kitty);
        EXPECT_STREQ(pixelsName(found.pixels), pixelsName(c.pixels)) << c.name;
        EXPECT_STREQ(coloursName(found.colours), coloursName(c.colours)) << c.name;
    }
    TerminalChoice choice = TerminalChoice::detect;
    for (const char* bad : {"", "Sixel", "24", "true", "8"}) EXPECT_FALSE(terminalChoiceOfName(bad, choice)) << bad;
}

const char* readFrom(const char* name) {
    if (strcmp(name, "GIFVIEW_TERMINAL") == 0) return "256";
    return strcmp(name, "GIFVIEW_DISPLAY") == 0 ? "none" : nullptr;
}

TEST(TerminalAbilities, GifviewTerminalIsASetting) {
    HostSettings settings;
    std::string error;
    ASSERT_TRUE(readSettings(readFrom, settings, error)) << error;
    EXPECT_EQ(settings.displayOptions.terminal, TerminalChoice::colours256);
}

TEST(TerminalQuery, NoKittyQueryInsideAMultiplexer) {
    const struct {
        std::initializer_list<const char*> environment;
        bool behind;
    } cases[] = {
        {{"TERM=xterm-256color"}, false},
        {{"TERM=xterm-256color", "TMUX=/tmp/tmux-0/default,1,0"}, true},
        {{"TERM=screen-256color"}, true},
        {{"TERM=tmux-256color"}, true},
        {{"TERM=xterm", "STY=123.pts-0.host"}, true},
        {{"TERM=xterm-256color", "ZELLIJ=0"}, true},
        {{"TERM=linux"}, false},
    };
    for (const auto& c : cases) {
        Environment environment(c.environment);
        EXPECT_EQ(behindMultiplexer(environment.get()), c.behind) << *c.environment.begin();
    }
}

TEST(TerminalQuery, AsksForWhatIsOpenAndEndsWithTheDeviceAttributes) {
    EXPECT_EQ(terminalQuery(false, false), "\x1b[c");
    EXPECT_EQ(terminalQuery(false, true), "\x1b[16t\x1b[c");
    std::string both = terminalQuery(true, true);
    EXPECT_EQ(both.find("\x1b_G"), 0u);
    EXPECT_NE(both.find("a=q"), std::string::npos);
    EXPECT_EQ(both.substr(both.size() - 3), "\x1b[c");
}

TEST(TerminalQuery, AnswersAreTakenOutKeysStay) {
    const struct {
        const char* input;
        const char* left;
        bool answered, sixel, kitty;
        int cellWidth, cellHeight;
    } cases[] = {
        {"\x1b[?62;4;22c", "", true, true, false, 0, 0},
        {"\x1b[?1;2c", "", true, false, false, 0, 0},
        {"\x1b[?64;1;2;6;9;15;18;21;22c", "", true, false, false, 0, 0},
        {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;4c", "", true, true, true, 10, 20},
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", "", true, false, false, 0, 0},
        // Keys typed while the answer came, before, between and after it.
        {"a\x1b[A\x1b[6;16;8tb\x1b[?6c\r", "a\x1b[Ab\r", true, false, false, 8, 16},
        // Not yet complete: wait for the rest, take nothing, give no key.
        {"\x1b[?62;4", "\x1b[?62;4", false, false, false, 0, 0},
        {"\x1b_Gi=31;O", "\x1b_Gi=31;O", false, false, false, 0, 0},
        // Other sequences are keys: a function key, ESC [ 4 ~ (End).
        {"\x1b[4~\x1b[15~", "\x1b[4~\x1b[15~", false, false, false, 0, 0},
    };
    // What is left is keys: the same keys as the bytes left give on their own.
    auto keysOf = [](const std::string& bytes, TerminalAnswers* answers) {
        TerminalReader reader;
        reader.add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0);
        std::string keys;
        for (KeyStroke key{}; reader.nextKey(key, 10000);) keys += std::to_string(key.code) + ":" + std::to_string(key.scanCode) + " ";
        if (answers != nullptr) *answers = reader.answers();
        return keys;
    };
    for (const auto& c : cases) {
        TerminalAnswers answers;
        std::string shown = testing::PrintToString(std::string(c.input));
        EXPECT_EQ(keysOf(c.input, &answers), keysOf(c.left, nullptr)) << shown;
        EXPECT_EQ(answers.answered, c.answered) << shown;
        EXPECT_EQ(answers.sixel, c.sixel) << shown;
        EXPECT_EQ(answers.kitty, c.kitty) << shown;
        EXPECT_EQ(answers.cellWidth, c.cellWidth) << shown;
        EXPECT_EQ(answers.cellHeight, c.cellHeight) << shown;
    }
}

RgbImage filled(int width, int height, const std::function<void(int x, int y, uint8_t* rgb)>& colour) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) colour(x, y, &image.pixels[(static_cast<size_t>(y) * width + x) * 3]);
    }
    return image;
}

// A 4x2 picture: columns red, green, blue, white on top, their halves below.
RgbImage smallPicture() {
    return filled(4, 2, [](int x, int y, uint8_t* rgb) {
        const uint8_t top[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(top[x][c] >> y);
    });
}

constexpr int32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
constexpr int32_t halfRed = 0x7F0000, halfBlue = 0x00007F, halfWhite = 0x7F7F7F;

TEST(TerminalCells, EnlargedEachDotIsTheNearestPixel) {
    std::vector<TerminalCell> cells;
    // 8 columns, 3 rows of cells twice as tall as wide: an 8x6-dot 4:3 area exactly, three
    // dots of it high to a picture row, two wide to a picture column.
    pictureCells(smallPicture(), TerminalColours::direct, 8, 3, 2.0, cells);
    ASSERT_EQ(cells.size(), 24u);
    for (const TerminalCell& cell : cells) EXPECT_EQ(cell.unicode, 0x2580u);
    const int32_t expected[3][8][2] = {
        {{red, red}, {red, red}, {green, green}, {green, green}, {blue, blue}, {blue, blue}, {white, white},
         {white, white}},
        // Dot 2 from the top row above dot 3 from the bottom row, not a blend of the two.
        {{red, halfRed}, {red, halfRed}, {green, 0x007F00}, {green, 0x007F00}, {blue, halfBlue}, {blue, halfBlue},
         {white, halfWhite}, {white, halfWhite}},
        {{halfRed, halfRed}, {halfRed, halfRed}, {0x007F00, 0x007F00}, {0x007F00, 0x007F00}, {halfBlue, halfBlue},
         {halfBlue, halfBlue}, {halfWhite, halfWhite}, {halfWhite, halfWhite}},
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 8; ++column) {
            const TerminalCell& cell = cells[row * 8 + column];
            EXPECT_EQ(cell.foreground, expected[row][column][0]) << row << "," << column;
            EXPECT_EQ(cell.background, expected[row][column][1]) << row << "," << column;
        }
    }
}

TEST(TerminalCells, BordersAroundAPictureAreBlack) {
    std::vector<TerminalCell> cells;
    pictureCells(smallPicture(), TerminalColours::direct, 12, 3, 2.0, cells);  // 8x3 cells in the middle
    for (int row = 0; row < 3; ++row) {
        for (int column : {0, 1, 10, 11}) {
            const TerminalCell& cell = cells[row * 12 + column];
            EXPECT_EQ(cell.foreground, 0) << row << "," << column;
            EXPECT_EQ(cell.background, 0) << row << "," << column;
        }
    }
    EXPECT_EQ(cells[2].foreground, red);
    EXPECT_EQ(cells[9].foreground, white);
}

// Black and white pixels in a fine checkerboard, with a red band in the top quarter.
RgbImage finePicture() {
    return filled(320, 240, [](int x, int y, uint8_t* rgb) {
        bool lit = (x + y) % 2 == 0;
        rgb[0] = y < 60 ? 255 : lit ? 255 : 0;
        rgb[1] = rgb[2] = y < 60 ? 0 : lit ? 255 : 0;
    });
}

int channel(int32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

TEST(TerminalCells, ReducedEachDotAveragesWhatItCovers) {
    std::vector<TerminalCell> cells;
    pictureCells(finePicture(), TerminalColours::direct, 16, 6, 2.0, cells);  // 16x12 dots, 20x20 pixels each
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 16; ++column) {
            const TerminalCell& cell = cells[row * 16 + column];
            for (int32_t dot : {cell.foreground, cell.background}) {
                bool band = row < 1 || (row == 1 && dot == cell.foreground);
                for (int shift : {16, 8, 0}) {
                    int expected = band ? (shift == 16 ? 255 : 0) : 128;
                    EXPECT_NEAR(channel(dot, shift), expected, 8) << row << "," << column << " shift " << shift;
                }
            }
        }
    }
}

TEST(TerminalCells, APictureOfOneColourIsThatColourThroughout) {
    const uint8_t brown[3] = {170, 85, 0};
    RgbImage picture = filled(320, 200, [&brown](int, int, uint8_t* rgb) { memcpy(rgb, brown, 3); });
    EXPECT_TRUE(pictureOfOneColour(picture));
    for (TerminalColours colours : {TerminalColours::direct, TerminalColours::palette256, TerminalColours::sixteen}) {
        std::vector<TerminalCell> cells;
        pictureCells(picture, colours, 12, 3, 2.0, cells);  // 8x3 cells in the middle
        const uint8_t black[3] = {0, 0, 0};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 12; ++column) {
                const TerminalCell& cell = cells[row * 12 + column];
                int32_t expected = terminalColour(colours, column < 2 || column >= 10 ? black : brown);
                EXPECT_EQ(cell.foreground, expected) << coloursName(colours) << " " << row << "," << column;
                EXPECT_EQ(cell.background, expected) << coloursName(colours) << " " << row << "," << column;
            }
        }
    }
    picture.pixels[picture.pixels.size() - 1] ^= 1;
    EXPECT_FALSE(pictureOfOneColour(picture));
}

TEST(TerminalCells, PicturesOfAnyWidth) {
    // Rows of 3 x 321 bytes: libchafa takes rows at multiples of four bytes only.
    for (int width : {321, 322, 323, 324}) {
        RgbImage picture = filled(width, 240, [width](int x, int, uint8_t* rgb) {
            rgb[0] = x < width / 2 ? 255 : 0;
            rgb[1] = 0;
            rgb[2] = x < width / 2 ? 0 : 255;
        });
        std::vector<TerminalCell> cells;
        pictureCells(picture, TerminalColours::direct, 8, 3, 2.0, cells);
        for (int row = 0; row < 3; ++row) {
            for (int column : {0, 1, 2, 5, 6, 7}) {
                int32_t expected = column < 4 ? red : blue;
                EXPECT_EQ(cells[row * 8 + column].foreground, expected) << width << ": " << row << "," << column;
                EXPECT_EQ(cells[row * 8 + column].background, expected) << width << ": " << row << "," << column;
            }
        }
    }
}

// The xterm palette libchafa matches against: the 6x6x6 cube from 16, the greys from 232.
void paletteColour(int index, int rgb[3]) {
    static const int cube[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        rgb[0] = rgb[1] = rgb[2] = 8 + 10 * (index - 232);
        return;
    }
    index -= 16;
    rgb[0] = cube[index / 36];
    rgb[1] = cube[index / 6 % 6];
    rgb[2] = cube[index % 6];
}

TEST(TerminalCells, InTheColoursTheTerminalTakes) {
    RgbImage picture = filled(64, 48, [](int x, int y, uint8_t* rgb) {
        rgb[0] = static_cast<uint8_t>(x * 4);
        rgb[1] = static_cast<uint8_t>(y * 5);
        rgb[2] = static_cast<uint8_t>(200 - x * 3);
    });
    std::vector<TerminalCell> cells;
    pictureCells(picture, TerminalColours::palette256, 16, 6, 2.0, cells);
    for (size_t i = 0; i < cells.size(); ++i) {
        for (int32_t index : {cells[i].foreground, cells[i].background}) {
            ASSERT_GE(index, 16) << i;  // never one of the 16 that themes change
            ASSERT_LE(index, 255) << i;
        }
    }
    // The cell at column 8, row 3 covers pixels 32-35 across, 24-31 down.
    int rgb[3];
    paletteColour(cells[3 * 16 + 8].foreground, rgb);
    EXPECT_NEAR(rgb[0], 136, 30);
    EXPECT_NEAR(rgb[1], 133, 30);
    EXPECT_NEAR(rgb[2], 98, 30);
    pictureCells(picture, TerminalColours::sixteen, 16, 6, 2.0, cells);
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_GE(cells[i].foreground, 0);
        EXPECT_LE(cells[i].foreground, 15);
        EXPECT_GE(cells[i].background, 0);
        EXPECT_LE(cells[i].background, 15);
    }
    pictureCells(picture, TerminalColours::none, 16, 6, 2.0, cells);
    for (const TerminalCell& cell : cells) {
        EXPECT_EQ(cell.foreground, terminalOwnColour);
        EXPECT_EQ(cell.background, terminalOwnColour);
        EXPECT_GE(cell.unicode, 0x20u);
        EXPECT_LT(cell.unicode, 0x7Fu);
    }
}

TEST(TerminalCells, ThePcsSixteenColoursAreTheTerminalsSixteen) {
    // The text screen's colours in the order of the PC's attribute nibble, and the ANSI
    // colour numbers they are (ANSI counts red before blue).
    const uint8_t pc[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                               {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                               {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                               {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};
    const int32_t ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(terminalColour(TerminalColours::sixteen, pc[i]), ansi[i]) << "PC colour " << i;
        EXPECT_EQ(terminalColour(TerminalColours::direct, pc[i]), (pc[i][0] << 16) | (pc[i][1] << 8) | pc[i][2]);
        EXPECT_EQ(terminalColour(TerminalColours::none, pc[i]), terminalOwnColour);
        int rgb[3];
        int32_t index = terminalColour(TerminalColours::palette256, pc[i]);
        ASSERT_GE(index, 16);
        paletteColour(index, rgb);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], pc[i][c], 25) << "PC colour " << i;
    }
}

ChafaTermInfo* sequencesFor(const char* term, TerminalPixels pixels) {
    Environment environment({term});
    return terminalSequences(environment.get(), {pixels, TerminalColours::direct});
}

TEST(TerminalImages, SixelsCoverTheFourByThreeAreaFromACellsCorner) {
    ChafaTermInfo* sequences = sequencesFor("TERM=xterm", TerminalPixels::sixel);
    TerminalImage image;
    // 80x25 cells of 10x20 pixels, the last row left free: 800x480 pixels, 640x480 at 4:3.
    pictureImage(smallPicture(), TerminalPixels::sixel, sequences, 80, 25, 10, 20, image);
    EXPECT_EQ(image.place.x, 8);
    EXPECT_EQ(image.place.y, 0);
    EXPECT_EQ(image.place.width, 64);
    EXPECT_EQ(image.place.height, 24);
    EXPECT_EQ(image.bytes.find("\x1bP"), 0u);
    EXPECT_NE(image.bytes.find("\"1;1;640;480"), std::string::npos);
    EXPECT_EQ(image.bytes.substr(image.bytes.size() - 2), "\x1b\\");
    chafa().term_info_unref(sequences);
}

TEST(TerminalImages, KittyImagesCoverWholeCells) {
    ChafaTermInfo* sequences = sequencesFor("TERM=xterm", TerminalPixels::kitty);
    TerminalImage image;
    // 100x31 cells of 8x16 pixels, 30 rows usable: 4:3 is 80 cells wide.
    pictureImage(smallPicture(), TerminalPixels::kitty, sequences, 100, 31, 8, 16, image);
    EXPECT_EQ(image.place.x, 10);
    EXPECT_EQ(image.place.y, 0);
    EXPECT_EQ(image.place.width, 80);
    EXPECT_EQ(image.place.height, 30);
    EXPECT_EQ(image.bytes.find("\x1b_G"), 0u);
    EXPECT_NE(image.bytes.find("f=24,o=z,s=640,v=480,c=80,r=30"), std::string::npos);
    // RGB pixels through zlib: a picture of four colours in far fewer bytes than its 921,600.
    EXPECT_LT(image.bytes.size(), 20000u);
    chafa().term_info_unref(sequences);
}

}  // namespace
