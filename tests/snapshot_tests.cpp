// End to end: the program's snapshot of each picture equals what ImageMagick decodes from the
// same file, reduced through the adapter's colours and placed at the centring offsets.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "colour_tables.h"
#include "gif_builder.h"
#include "program_run.h"
#include "temp_folder.h"

using gifbuild::Colour;
using gifbuild::GifBuilder;
using gifbuild::Image;

namespace {

struct Rgb {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

Rgb readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgb out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) out = Rgb{};
    return out;
}

std::string capture(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[65536];
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    return out;
}

struct Frame {
    int width, height, left, top;
    std::vector<uint8_t> rgba;
};

// ImageMagick's own decoding of every frame, with its position on the logical screen; its
// transparent pixels have alpha 0.
std::vector<Frame> decodeWithImageMagick(const std::string& path) {
    std::vector<Frame> frames;
    std::string geometry = capture("identify -format '%w %h %X %Y\\n' '" + path + "' 2>/dev/null");
    std::string raw = capture("convert '" + path + "' +repage -depth 8 rgba:- 2>/dev/null");
    size_t at = 0;
    for (size_t start = 0; start < geometry.size();) {
        size_t end = geometry.find('\n', start);
        Frame f{};
        std::sscanf(geometry.substr(start, end - start).c_str(), "%d %d %d %d", &f.width, &f.height, &f.left, &f.top);
        size_t bytes = static_cast<size_t>(f.width) * f.height * 4;
        if (at + bytes > raw.size()) break;
        f.rgba.assign(raw.begin() + at, raw.begin() + at + bytes);
        at += bytes;
        frames.push_back(f);
        start = end + 1;
    }
    return frames;
}

uint8_t throughDac(uint8_t c) {
    uint8_t v = c >> 2;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The EGA keeps the two top bits of each 6-bit component: 0, 55h, AAh or FFh.
uint8_t throughEga(uint8_t c) {
    uint8_t v = c >> 2;
    return static_cast<uint8_t>(0x55 * (2 * ((v >> 5) & 1) + ((v >> 4) & 1)));
}

struct Case {
    const char* name;
    const char* adapter;
    const char* options;
    int screenWidth, screenHeight;      // the mode the picture must get
    int logicalWidth, logicalHeight;
    std::vector<Image> images;
    int tableBits;
    uint8_t background;
    bool egaColours;
    bool entryZeroBlack;
};

Image picture(uint16_t left, uint16_t top, uint16_t width, uint16_t height, int colours, bool interlaced = false) {
    Image image;
    image.left = left;
    image.top = top;
    image.width = width;
    image.height = height;
    image.interlaced = interlaced;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>((x / 3 + y / 2 + (x * y) % 7) % colours);
    return image;
}

Case single(const char* name, const char* adapter, const char* options, int sw, int sh, uint16_t w, uint16_t h,
            int bits, bool ega = false, bool black = false) {
    return {name, adapter, options, sw, sh, w, h, {picture(0, 0, w, h, 1 << bits)}, bits, 1, ega, black};
}

std::vector<Case> cases() {
    std::vector<Case> c{
        single("Vesa320x200", "svga", "", 320, 200, 320, 200, 8),
        single("Mode13Centred", "vga", "", 320, 200, 300, 180, 8),
        single("Mode12", "vga", "", 640, 480, 640, 480, 4),
        single("Mode12WithoutVesa", "svga", "-v", 640, 480, 640, 480, 4),
        single("Vesa101For16Colours", "svga", "", 640, 480, 640, 480, 4),
        single("Mode10OnEga", "ega", "", 640, 350, 640, 350, 3, true),
        single("Mode10OnEgaCentred", "ega", "", 640, 350, 320, 200, 4, true),
        single("EgaOptionOnVga", "svga", "-e", 640, 350, 320, 200, 4, true),
        single("Vesa100", "svga", "", 640, 400, 640, 400, 8),
        single("Vesa103", "svga", "", 800, 600, 800, 600, 8),
        single("Vesa103BlackOption", "svga", "-b", 800, 600, 790, 590, 8, false, true),
        single("Vesa105", "svga", "", 1024, 768, 1024, 768, 8, false, true),
        single("Vesa107", "svga", "", 1280, 1024, 1280, 1024, 8, false, true),
        single("Vesa151", "svga", "", 320, 240, 320, 240, 8),
        single("Vesa152", "svga", "", 320, 400, 320, 400, 8),
        single("Vesa153", "svga", "", 320, 480, 310, 470, 8),
        single("Vesa222", "svga", "", 848, 480, 848, 480, 8, false, true),
        single("Vesa207", "svga", "", 1152, 864, 1100, 860, 8, false, true),
        single("TwoColours", "vga", "", 320, 200, 320, 200, 1),
        single("LargerThanEveryMode256", "vga", "", 320, 200, 700, 500, 8),
        single("LargerThanEveryMode16", "vga", "", 640, 480, 700, 500, 4),
    };
    c.push_back({"Interlaced", "vga", "", 320, 200, 320, 200, {picture(0, 0, 320, 200, 256, true)}, 8, 1, false, false});
    c.push_back({"ScreenLargerThanImage", "vga", "", 320, 200, 300, 190, {picture(20, 30, 100, 50, 32)}, 5, 3, false, false});
    c.push_back({"ScreenSmallerThanImage", "vga", "", 320, 200, 50, 40, {picture(0, 0, 120, 90, 64)}, 6, 2, false, false});
    c.push_back({"MultipleImages", "vga", "", 320, 200, 200, 150,
                 {picture(0, 0, 100, 100, 16), picture(50, 40, 120, 90, 16, true), picture(150, 100, 50, 50, 16)},
                 4, 7, false, false});
    c.push_back({"MultipleImagesPlanar", "vga", "", 640, 480, 600, 400,
                 {picture(3, 5, 301, 203, 16), picture(250, 90, 333, 111, 16, true)}, 4, 9, false, false});
    return c;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Expectation {
    const char* adapter;
    const char* options;
    int screenWidth, screenHeight;  // the mode the picture must get
    bool egaColours;
    bool entryZeroBlack;
};

// Runs the program on the file; its first snapshot must show a screen of the mode's size.
void takeSnapshot(const std::string& file, const char* adapter, const char* options, int screenWidth,
                  int screenHeight, Rgb& shot) {
    TempFolder folder;
    std::vector<std::string> arguments;
    if (*options) arguments.push_back(options);
    arguments.push_back(file);
    ProgramRun run = runProgram(arguments, {{"GIFVIEW_ADAPTER", adapter}, {"GIFVIEW_SNAPSHOTS", folder.root().string()}});
    ASSERT_EQ(run.status, 0) << run.errors;
    shot = readPng(folder.path("0001.png"));
    ASSERT_EQ(shot.width, screenWidth);
    ASSERT_EQ(shot.height, screenHeight);
}

void expectSameScreen(const Rgb& shot, const std::vector<uint8_t>& expected, int screenWidth) {
    size_t differing = 0, first = expected.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != shot.pixels[i]) {
            ++differing;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(differing, 0u) << "first difference at x=" << (first / 3) % screenWidth
                             << " y=" << (first / 3) / screenWidth;
}

// Runs the program on the file and compares its first snapshot with ImageMagick's frames,
// drawn one over another on the background, as the adapter shows them: a transparent pixel
// leaves what is under it.
void expectSnapshotMatches(const std::string& file, const Expectation& c) {
    std::vector<uint8_t> header = fileBytes(file);
    ASSERT_GE(header.size(), 16u);
    ASSERT_TRUE(header[10] & 0x80) << "the comparison needs a global colour table";
    int logicalWidth = header[6] | header[7] << 8, logicalHeight = header[8] | header[9] << 8;
    const uint8_t* entryZero = &header[13];
    const uint8_t* background = &header[13 + 3 * header[11]];

    Rgb shot;
    ASSERT_NO_FATAL_FAILURE(takeSnapshot(file, c.adapter, c.options, c.screenWidth, c.screenHeight, shot));
    std::vector<Frame> frames = decodeWithImageMagick(file);
    ASSERT_FALSE(frames.empty());

    auto shown = [&](const uint8_t* rgb, uint8_t* out) {
        bool isEntryZero = std::equal(rgb, rgb + 3, entryZero);
        for (int k = 0; k < 3; ++k) {
            out[k] = c.egaColours ? throughEga(rgb[k]) : throughDac(rgb[k]);
            if (c.entryZeroBlack && isEntryZero) out[k] = 0;
        }
    };
    int pictureWidth = std::max(logicalWidth, frames[0].left + frames[0].width);
    int pictureHeight = std::max(logicalHeight, frames[0].top + frames[0].height);
    int offsetX = pictureWidth < c.screenWidth ? (c.screenWidth - pictureWidth) / 2 : 0;
    int offsetY = pictureHeight < c.screenHeight ? (c.screenHeight - pictureHeight) / 2 : 0;

    std::vector<uint8_t> expected(static_cast<size_t>(c.screenWidth) * c.screenHeight * 3);
    for (size_t i = 0; i < expected.size(); i += 3) shown(background, &expected[i]);
    for (const Frame& f : frames) {
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                int px = f.left + x, py = f.top + y;
                int sx = px + offsetX, sy = py + offsetY;
                if (px >= pictureWidth || py >= pictureHeight || sx >= c.screenWidth || sy >= c.screenHeight) continue;
                const uint8_t* rgba = &f.rgba[(static_cast<size_t>(y) * f.width + x) * 4];
                if (rgba[3] == 0) continue;
                shown(rgba, &expected[(static_cast<size_t>(sy) * c.screenWidth + sx) * 3]);
            }
        }
    }
    expectSameScreen(shot, expected, c.screenWidth);
}

class Snapshot : public ::testing::TestWithParam<Case> {};

TEST_P(Snapshot, MatchesAnIndependentDecoder) {
    const Case& c = GetParam();
    TempFolder folder;
    GifBuilder gif;
    gif.header().screen(static_cast<uint16_t>(c.logicalWidth), static_cast<uint16_t>(c.logicalHeight),
                        gifbuild::spreadTable(c.tableBits), 0, c.background);
    for (const Image& image : c.images) gif.image(image);
    std::string file = folder.path("picture.gif");
    gif.trailer().save(file);
    expectSnapshotMatches(file, {c.adapter, c.options, c.screenWidth, c.screenHeight, c.egaColours, c.entryZeroBlack});
}

// Images with colour tables of their own: the first image's table is the palette; a later
// image is drawn with the palette entries nearest to its colours, among those the screen shows.
struct LocalCase {
    const char* name;
    const char* adapter;
    const char* options;
    int screenWidth, screenHeight;
    uint16_t width, height;  // of the logical screen; the images lie within it
    std::vector<Colour> global, first, later;  // empty: no such table
    bool egaColours, entryZeroBlack, planar;
};

void PrintTo(const LocalCase& c, std::ostream* os) { *os << c.name; }

class LocalTables : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalTables, ShowThePaletteOfTheFirstImageAndTheNearestColoursOfLaterOnes) {
    const LocalCase& c = GetParam();
    const uint8_t background = 1;
    Image first = picture(0, 0, c.width, c.height, static_cast<int>((c.first.empty() ? c.global : c.first).size()));
    first.localTable = c.first;
    std::vector<Image> images{first};
    if (!c.later.empty()) {
        Image later = picture(c.width / 4, c.height / 5, c.width / 2, c.height / 2, static_cast<int>(c.later.size()));
        for (uint8_t& index : later.pixels) index = static_cast<uint8_t>(c.later.size() - 1 - index);
        later.localTable = c.later;
        images.push_back(later);
    }
    TempFolder folder;
    GifBuilder gif;
    gif.header().screen(c.width, c.height, c.global, 0, background);
    for (const Image& image : images) gif.image(image);
    std::string file = folder.path("picture.gif");
    gif.trailer().save(file);
    Rgb shot;
    ASSERT_NO_FATAL_FAILURE(takeSnapshot(file, c.adapter, c.options, c.screenWidth, c.screenHeight, shot));

    const std::vector<Colour>& palette = c.first.empty() ? c.global : c.first;
    size_t shown = c.planar ? std::min<size_t>(palette.size(), 16) : palette.size();
    bool zeroBlack = c.entryZeroBlack && !c.egaColours;
    auto entryColour = [&](uint8_t entry, uint8_t* out) {
        const Colour& k = palette[entry];
        for (int i = 0; i < 3; ++i) {
            uint8_t component = i == 0 ? k.red : i == 1 ? k.green : k.blue;
            out[i] = zeroBlack && entry == 0 ? 0 : c.egaColours ? throughEga(component) : throughDac(component);
        }
    };
    int offsetX = (c.screenWidth - c.width) / 2, offsetY = (c.screenHeight - c.height) / 2;
    std::vector<uint8_t> expected(static_cast<size_t>(c.screenWidth) * c.screenHeight * 3);
    for (size_t i = 0; i < expected.size(); i += 3) entryColour(background, &expected[i]);
    for (size_t n = 0; n < images.size(); ++n) {
        const Image& image = images[n];
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                uint8_t index = image.pixels[static_cast<size_t>(y) * image.width + x];
                uint8_t entry = n == 0 ? index : nearestShown(image.localTable[index], palette, shown, zeroBlack);
                if (c.planar) entry &= 15;  // the planes keep four bits
                size_t at = (static_cast<size_t>(offsetY + image.top + y) * c.screenWidth + offsetX + image.left + x) * 3;
                entryColour(entry, &expected[at]);
            }
        }
    }
    expectSameScreen(shot, expected, c.screenWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LocalTables,
    ::testing::Values(
        LocalCase{"PlaceholderGlobalTable", "vga", "", 320, 200, 300, 180, std::vector<Colour>(2, Colour{0, 0, 0}),
                  scatteredTable(256, 1), {}, false, false, false},
        LocalCase{"LaterTableOntoTheFirstImagesTable", "vga", "", 320, 200, 300, 180, std::vector<Colour>(2, Colour{0, 0, 0}),
                  scatteredTable(256, 2), scatteredTable(256, 3), false, false, false},
        LocalCase{"LaterTableOntoTheGlobalTableEntryZeroBlack", "vga", "-b", 320, 200, 300, 180, scatteredTable(256, 4), {},
                  scatteredTable(256, 5), false, true, false},
        LocalCase{"LaterTableOnAPlanarScreen", "vga", "", 640, 480, 600, 400, scatteredTable(16, 6), {},
                  scatteredTable(256, 7), false, false, true},
        LocalCase{"LaterTableOnAnEga", "ega", "-b", 640, 350, 600, 300, scatteredTable(16, 8), {},
                  scatteredTable(256, 9), true, true, true},
        LocalCase{"LaterTableOnAWideScreen", "svga", "", 1024, 768, 1000, 700, scatteredTable(256, 10), {},
                  scatteredTable(32, 11), false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A photo of 256 colours on the EGA: 16 of its 64 colours chosen for the table, each pixel in
// the nearest of them. Through the low four bits of each index it would differ by about 80
// levels a component; chosen colours keep it within the EGA's coarse steps.
TEST(EgaPhoto, IsShownInColoursChosenForItsTable) {
    const int width = 320, height = 200;
    std::vector<Colour> table(256);
    for (int i = 0; i < 256; ++i) {
        uint8_t r = static_cast<uint8_t>((i % 16) * 17), g = static_cast<uint8_t>((i / 16) * 17);
        table[i] = {r, g, static_cast<uint8_t>(255 - r / 2 - g / 3)};
    }
    Image photo = picture(0, 0, width, height, 256);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) photo.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((y * 16 / height) * 16 + x * 16 / width);
    TempFolder folder;
    std::string file = folder.path("photo.gif");
    GifBuilder().header().screen(width, height, table).image(photo).trailer().save(file);
    Rgb shot;
    ASSERT_NO_FATAL_FAILURE(takeSnapshot(file, "ega", "", 640, 350, shot));
    int offsetX = (640 - width) / 2, offsetY = (350 - height) / 2;
    double difference = 0;
    std::vector<uint32_t> colours;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* got = &shot.pixels[(static_cast<size_t>(offsetY + y) * 640 + offsetX + x) * 3];
            const Colour& want = table[photo.pixels[static_cast<size_t>(y) * width + x]];
            difference += std::abs(got[0] - want.red) + std::abs(got[1] - want.green) + std::abs(got[2] - want.blue);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k] % 0x55, 0) << "not an EGA colour at " << x << "," << y;
            colours.push_back(static_cast<uint32_t>(got[0] << 16 | got[1] << 8 | got[2]));
        }
    }
    std::sort(colours.begin(), colours.end());
    size_t distinct = static_cast<size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
    double mean = difference / (3.0 * width * height);
    std::printf("EGA photo: %zu colours, mean difference %.1f levels a component\n", distinct, mean);
    EXPECT_EQ(distinct, 16u);
    EXPECT_LT(mean, 30.0);
}

// VESA BIOSes that pad their lines: the picture must come out whole, not sheared.
struct PaddedCase {
    const char* name;
    const char* modes;  // the profile's mode statements
    int screenWidth, screenHeight;
    uint16_t width, height;
    int bits;
    bool entryZeroBlack;
};

void PrintTo(const PaddedCase& c, std::ostream* os) { *os << c.name; }

class PaddedLines : public ::testing::TestWithParam<PaddedCase> {};

TEST_P(PaddedLines, MatchesAnIndependentDecoder) {
    const PaddedCase& c = GetParam();
    TempFolder folder;
    std::string profile = folder.path("padded.profile");
    std::ofstream(profile) << "adapter vga\nmemory 2048\nvesa 004F\n" << c.modes;
    GifBuilder gif;
    gif.header().screen(c.width, c.height, gifbuild::spreadTable(c.bits), 0, 1);
    gif.image(picture(0, 0, c.width, c.height, 1 << c.bits));
    std::string file = folder.path("picture.gif");
    gif.trailer().save(file);
    expectSnapshotMatches(file, {profile.c_str(), "", c.screenWidth, c.screenHeight, false, c.entryZeroBlack});
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, PaddedLines,
    ::testing::Values(
        PaddedCase{"Packed800x600", "modes 103\nmode 103\nresolution 800 600\npitch 1024\n", 800, 600, 800, 600, 8, false},
        PaddedCase{"Packed1024x768", "modes 105\nmode 105\nresolution 1024 768\npitch 1280\n", 1024, 768, 1000, 700, 8,
                   true},
        PaddedCase{"Planar800x600",
                   "modes 102\nmode 102\nresolution 800 600\nplanes 4\nbits 4\nmodel 3\nwindow-size 512\npitch 104\n",
                   800, 600, 790, 600, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Sample {
    const char* file;
    Expectation expectation;
};

void PrintTo(const Sample& s, std::ostream* os) { *os << s.file << " on " << s.expectation.adapter; }

class SampleSnapshot : public ::testing::TestWithParam<Sample> {};

TEST_P(SampleSnapshot, MatchesAnIndependentDecoder) {
    expectSnapshotMatches(std::string(GIFVIEW_SAMPLES_DIR) + "/" + GetParam().file, GetParam().expectation);
}

// Files of the shared corpus that once showed wrongly; skipped when the corpus is not there.
std::string corpusFile(const char* name) {
    const char* folder = std::getenv("GIFVIEW_CORPUS");
    return std::string(folder != nullptr ? folder : GIFVIEW_CORPUS_DIR) + "/" + name;
}

class CorpusSnapshot : public ::testing::TestWithParam<Sample> {};

TEST_P(CorpusSnapshot, MatchesAnIndependentDecoder) {
    std::string file = corpusFile(GetParam().file);
    if (!std::ifstream(file)) GTEST_SKIP() << file << " is not there";
    expectSnapshotMatches(file, GetParam().expectation);
}

// A placeholder global table of two black entries, and the picture's colours in the image's own.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSnapshot,
                         ::testing::Values(Sample{"image-gif/test.gif", {"svga", "", 1280, 1024, false, true}}),
                         [](const auto& info) { return std::string("image_gif_test") + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleSnapshot,
    ::testing::Values(Sample{"vga320.gif", {"svga", "", 320, 200, false, false}},
                      Sample{"vga320.gif", {"vga", "-b", 320, 200, false, true}},
                      Sample{"ega640.gif", {"svga", "", 640, 480, false, false}},
                      Sample{"ega640.gif", {"vga", "", 640, 480, false, false}},
                      Sample{"ega640.gif", {"ega", "", 640, 350, true, false}},
                      Sample{"svga800.gif", {"svga", "", 800, 600, false, false}},
                      Sample{"svga1024.gif", {"svga", "", 1024, 768, false, true}},
                      Sample{"ega640.gif", {"svga", "-e", 640, 350, true, false}},
                      Sample{"tiles.gif", {"svga", "", 320, 200, false, false}},
                      Sample{"tiles.gif", {"vga", "", 320, 200, false, false}}),
    [](const auto& info) {
        std::string name = std::string(info.param.file).substr(0, std::string(info.param.file).find('.')) + "_" +
                           info.param.expectation.adapter + (info.param.expectation.options[0] ? "_option" : "");
        return name + std::to_string(info.index);
    });

INSTANTIATE_TEST_SUITE_P(Pictures, Snapshot, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A snapshot that cannot be written whole ends the run at once: one line naming the file and
// the reason, no file left behind, the start-up mode set again, status 2. A file-size limit
// is met as a full disk, whether SIGXFSZ comes to the program at its default or ignored.
class SnapshotFailure : public ::testing::TestWithParam<bool> {};

TEST_P(SnapshotFailure, EndsTheRunAndLeavesNoPartialFile) {
    TempFolder files, snapshots;
    Image image;
    image.width = 320;
    image.height = 200;
    uint32_t noise = 12345;
    for (int i = 0; i < 320 * 200; ++i) {
        noise = noise * 1103515245u + 12345u;
        image.pixels.push_back(static_cast<uint8_t>(noise >> 24));
    }
    std::string picture = files.path("noise.gif");
    GifBuilder().header().screen(320, 200, gifbuild::spreadTable(8)).image(image).trailer().save(picture);
    ProgramLimits limits;
    limits.fileSizeBytes = 16 * 1024;  // the trace fits; a snapshot of noise does not
    limits.fileSizeSignalIgnored = GetParam();
    ProgramRun run = runProgram({picture, picture},
                                {{"GIFVIEW_ADAPTER", "vga"}, {"GIFVIEW_SNAPSHOTS", snapshots.root().string()}}, "", limits);
    EXPECT_EQ(run.status, 2);
    std::string shot = snapshots.path("0001.png");
    EXPECT_EQ(run.errors, "gifview: cannot write the snapshot " + shot + ": " + strerror(EFBIG) + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(snapshots.root())) << "a partial file was left";
    EXPECT_EQ(run.only({"setmode", "wait", "key"}),
              (std::vector<std::string>{"setmode 13", "wait 1 13", "setmode 03"}));
}

INSTANTIATE_TEST_SUITE_P(FileSizeSignal, SnapshotFailure, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ignored" : "AtItsDefault"; });

// A snapshot is an ordinary file: readable by all under the usual umask (022), as any file the
// user makes, not only by its owner as the temporary file it is written under starts.
TEST(SnapshotFile, TakesTheModeTheUmaskGives) {
    TempFolder files;
    std::string picture = files.path("small.gif");
    Image image;
    image.width = 32;
    image.height = 20;
    image.pixels.assign(32 * 20, 1);
    GifBuilder().header().screen(32, 20, gifbuild::spreadTable(8)).image(image).trailer().save(picture);
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        TempFolder snapshots;
        mode_t saved = umask(mask);
        ProgramRun run = runProgram({picture}, {{"GIFVIEW_SNAPSHOTS", snapshots.root().string()}});
        umask(saved);
        ASSERT_EQ(run.status, 0) << run.errors;
        struct stat info;
        ASSERT_EQ(stat(snapshots.path("0001.png").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
}

// A signal that ends the run while snapshots are written (most of such a run's time) leaves
// only whole snapshots: never a temporary file. Each run is ended at another moment.
class SnapshotsUnderSignal : public ::testing::TestWithParam<int> {};

TEST_P(SnapshotsUnderSignal, LeaveNoTemporaryFile) {
    std::string big = std::string(GIFVIEW_SAMPLES_DIR) + "/svga1024.gif";
    std::vector<std::string> pictures(40, big);
    int signalNumber = GetParam();
    for (int run = 0; run < 8; ++run) {
        TempFolder snapshots;
        ProgramLimits limits;
        limits.signalNumber = signalNumber;
        limits.signalAfterMs = 60 + 47 * run;
        ProgramRun ended = runProgram(pictures, {{"GIFVIEW_SNAPSHOTS", snapshots.root().string()}}, "", limits);
        EXPECT_EQ(ended.status, 128 + signalNumber) << "run " << run << ": " << ended.errors;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(snapshots.root())) {
            std::string name = entry.path().filename().string();
            if (name.size() != 8 || name.compare(4, 4, ".png") != 0) left.push_back(name);
        }
        EXPECT_TRUE(left.empty()) << "run " << run << " ended after " << limits.signalAfterMs << " ms left "
                                  << ::testing::PrintToString(left);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SnapshotsUnderSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return info.param == SIGTERM ? "Terminate" : info.param == SIGINT ? "Interrupt" : "HangUp";
                         });

}  // namespace
