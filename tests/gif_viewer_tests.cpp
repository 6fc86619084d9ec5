// The viewer's walk over a file's records, on a display that writes down what it is asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "colour_tables.h"
#include "fake_display.h"
#include "gif_builder.h"
#include "hostile_files.h"
#include "temp_folder.h"
#include "display/flags.h"
#include "viewer/colour_map.h"
#include "viewer/colour_reduction.h"
#include "viewer/gif_viewer.h"

using gifbuild::Colour;
using gifbuild::GifBuilder;
using gifbuild::Image;
using Events = std::vector<std::string>;

namespace {

Image solid(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t index = 1) {
    Image image;
    image.left = left;
    image.top = top;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, index);
    return image;
}

// Each pixel's index is its row within the image, so the canvas shows where rows landed.
Image rowNumbered(uint16_t width, uint16_t height) {
    Image image = solid(0, 0, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(y);
    return image;
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override { fakedisplay::reset(); }

    GifViewer view(const GifBuilder& gif) {
        std::string path = folder.path("test.gif");
        gif.save(path);
        return GifViewer(path.c_str());
    }

    TempFolder folder;
};

TEST_F(Viewer, FileWithOnlyTheEndRecordSetsNothingUp) {
    GifViewer viewer = view(GifBuilder().header().screen(10, 10, gifbuild::spreadTable(2)).trailer());
    EXPECT_EQ(viewer.completed, 1);
    EXPECT_EQ(viewer.opened, 1);
    EXPECT_EQ(viewer.gif, nullptr);  // closed with the file, never left dangling
    EXPECT_EQ(viewer.pictureHeight, 0);
    EXPECT_TRUE(fakedisplay::record().events.empty());
}

TEST_F(Viewer, ScreenIsSetUpOnceAtTheFirstImageThenImagesDrawInFileOrder) {
    GifBuilder gif;
    gif.header().screen(4, 3, gifbuild::spreadTable(2), 0, 3).comment("x");
    gif.image(solid(0, 0, 2, 1)).graphicControl(10).image(solid(1, 2, 3, 1)).trailer();
    GifViewer viewer = view(gif);
    EXPECT_EQ(viewer.completed, 1);
    Events expected{"setup 3 4 4", "palette 4", "clear 3", "start 0 0", "put 2", "start 2 1", "put 3"};
    EXPECT_EQ(fakedisplay::record().events, expected);
    EXPECT_EQ(viewer.fileName, std::string(folder.path("test.gif")));
}

TEST_F(Viewer, PictureSizeIsTheLargerOfScreenAndFirstImage) {
    struct Case {
        uint16_t screenWidth, screenHeight, left, top, width, height;
        const char* setup;
    } cases[] = {
        {100, 50, 10, 10, 20, 20, "setup 50 100 2"},   // screen larger than the image
        {100, 50, 90, 40, 20, 20, "setup 60 110 2"},   // image reaching past the screen
        {1, 1, 0, 0, 30, 20, "setup 20 30 2"},         // a 1x1 screen
    };
    for (const Case& c : cases) {
        fakedisplay::reset();
        GifViewer viewer = view(GifBuilder().header().screen(c.screenWidth, c.screenHeight, gifbuild::spreadTable(1))
                                    .image(solid(c.left, c.top, c.width, c.height)).trailer());
        EXPECT_EQ(fakedisplay::record().events.at(0), c.setup);
        EXPECT_EQ(viewer.imageRight, c.left + c.width);
        EXPECT_EQ(viewer.imageBottom, c.top + c.height);
    }
}

TEST_F(Viewer, RowsAtOrBelowThePictureHeightAreReadButNotDrawn) {
    GifBuilder gif;
    gif.header().screen(4, 4, gifbuild::spreadTable(2));
    gif.image(solid(0, 0, 4, 4)).image(solid(0, 2, 4, 4)).comment("after").trailer();
    GifViewer viewer = view(gif);
    EXPECT_EQ(viewer.completed, 1);  // the hidden rows were decoded, so the file read on
    Events secondImage(fakedisplay::record().events.begin() + 11, fakedisplay::record().events.end());
    EXPECT_EQ(secondImage, (Events{"start 2 0", "put 4", "start 3 0", "put 4", "start 4 0", "start 5 0"}));
}

TEST_F(Viewer, InterlacedRowsLandInTheFourPassOrder) {
    const std::vector<std::vector<int>> expected{
        {0}, {0, 1}, {0, 2, 1}, {0, 2, 1, 3}, {0, 4, 2, 1, 3}, {0, 4, 2, 1, 3, 5},
        {0, 4, 2, 6, 1, 3, 5}, {0, 4, 2, 6, 1, 3, 5, 7}, {0, 8, 4, 2, 6, 1, 3, 5, 7}};
    for (uint16_t height = 1; height <= 9; ++height) {
        fakedisplay::reset();
        Image image = rowNumbered(3, height);
        image.top = 5;
        image.interlaced = true;
        GifViewer viewer = view(GifBuilder().header().screen(3, 20, gifbuild::spreadTable(4)).image(image).trailer());
        ASSERT_EQ(viewer.completed, 1) << height;
        std::vector<int> rows;
        for (const auto& e : fakedisplay::eventsStartingWith("start ")) rows.push_back(std::stoi(e.substr(6)) - 5);
        EXPECT_EQ(rows, expected[height - 1]) << "height " << height;
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(fakedisplay::record().canvas.at({5 + y, 2}), y) << "height " << height << " row " << y;
    }
}

TEST_F(Viewer, LongRowsArriveInChunksOf1024AfterOneRowStart) {
    GifViewer viewer = view(GifBuilder().header().screen(2500, 2, gifbuild::spreadTable(1)).image(solid(0, 0, 2500, 2)).trailer());
    EXPECT_EQ(viewer.completed, 1);
    Events expected{"setup 2 2500 2", "palette 2", "clear 0", "start 0 0", "put 1024", "put 1024",
                    "put 452", "start 1 0", "put 1024", "put 1024", "put 452"};
    EXPECT_EQ(fakedisplay::record().events, expected);
}

TEST_F(Viewer, ExtensionsOfEveryKindChangeNothing) {
    GifBuilder plain;
    plain.header().screen(5, 5, gifbuild::spreadTable(3)).image(solid(1, 1, 2, 2)).trailer();
    GifViewer reference = view(plain);
    Events expected = fakedisplay::record().events;

    fakedisplay::reset();
    GifBuilder busy;
    busy.header().screen(5, 5, gifbuild::spreadTable(3));
    // A Graphic Control Extension with a delay and no transparent colour or disposal.
    busy.comment("a comment").graphicControl(100);
    busy.extension(0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 0, 0}});
    busy.extension(0x01, {std::vector<uint8_t>(12, 0), {'t', 'e', 'x', 't'}});
    busy.extension(0x99, {});  // an unknown label with no sub-blocks
    busy.image(solid(1, 1, 2, 2));
    for (int i = 0; i < 3000; ++i) busy.comment("many");
    busy.trailer();
    GifViewer viewer = view(busy);
    EXPECT_EQ(viewer.completed, 1);
    EXPECT_EQ(fakedisplay::record().events, expected);
}

TEST_F(Viewer, FileCutOffMidImageKeepsTheRowsDrawn) {
    GifBuilder gif;
    gif.header().screen(200, 50, gifbuild::spreadTable(8)).image(rowNumbered(200, 50)).trailer();
    std::vector<uint8_t> bytes = gif.bytes();
    bytes.resize(bytes.size() / 2);
    GifViewer viewer = view(GifBuilder().raw(bytes));
    EXPECT_EQ(viewer.completed, 0);
    EXPECT_EQ(viewer.opened, 1);
    EXPECT_EQ(viewer.pictureHeight, 50);
    auto& canvas = fakedisplay::record().canvas;
    EXPECT_EQ(canvas.at({0, 0}), 0);
    EXPECT_EQ(canvas.at({10, 199}), 10);
    EXPECT_EQ(canvas.count({49, 0}), 0u);
}

TEST_F(Viewer, CorruptSecondImageLeavesTheFirstShown) {
    GifBuilder gif;
    gif.header().screen(4, 4, gifbuild::spreadTable(2)).image(solid(0, 0, 4, 4, 3));
    gif.raw({0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 2, 0xFF, 0xFF, 0});  // codes beyond the table
    GifViewer viewer = view(gif.trailer());
    EXPECT_EQ(viewer.completed, 0);
    EXPECT_EQ(fakedisplay::record().canvas.at({3, 3}), 3);
}

TEST_F(Viewer, OpeningFailsForFilesThatAreNotGifs) {
    GifViewer notGif = view(GifBuilder().raw({'P', 'N', 'G', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(notGif.opened, 0);
    EXPECT_EQ(notGif.completed, 0);
    GifViewer missing(folder.path("missing.gif").c_str());
    EXPECT_EQ(missing.opened, 0);
    EXPECT_TRUE(fakedisplay::record().events.empty());
}

TEST_F(Viewer, BadRecordIntroducerEndsTheFile) {
    GifViewer viewer = view(GifBuilder().header().screen(4, 4, gifbuild::spreadTable(1)).image(solid(0, 0, 1, 1)).raw({'x'}));
    EXPECT_EQ(viewer.completed, 0);
    EXPECT_EQ(fakedisplay::eventsStartingWith("put").size(), 1u);
}

TEST_F(Viewer, ColourCountAndPaletteComeFromTheDescriptorSizeFields) {
    struct Case {
        const char* name;
        int screenTableBits;  // 0: no global table
        int screenSizeBits;
        int localTableBits;   // 0: no local table
        int imageSizeBits;
        const char* setup;
        const char* palette;
    } cases[] = {
        {"global smaller than the image's size field", 1, 1, 0, 8, "setup 1 1 256", "palette 2"},
        {"global larger", 8, 8, 0, 1, "setup 1 1 256", "palette 256"},
        {"no global table: the local one", 0, 7, 4, 4, "setup 1 1 128", "palette 16"},
        {"a placeholder global table: the first image's own", 1, 1, 8, 8, "setup 1 1 256", "palette 256"},
        {"a larger global table: still the first image's own", 8, 8, 2, 2, "setup 1 1 256", "palette 4"},
        {"no table at all: a grey ramp", 0, 3, 0, 2, "setup 1 1 8", "palette 8"},
    };
    for (const Case& c : cases) {
        fakedisplay::reset();
        Image image = solid(0, 0, 1, 1);
        image.sizeBits = c.imageSizeBits;
        if (c.localTableBits) image.localTable = gifbuild::spreadTable(c.localTableBits);
        std::vector<Colour> global = c.screenTableBits ? gifbuild::spreadTable(c.screenTableBits) : std::vector<Colour>{};
        GifViewer viewer = view(GifBuilder().header().screen(1, 1, global, c.screenSizeBits).image(image).trailer());
        EXPECT_EQ(viewer.completed, 1) << c.name;
        Events& e = fakedisplay::record().events;
        ASSERT_GE(e.size(), 2u) << c.name;
        EXPECT_EQ(e[0], c.setup) << c.name;
        EXPECT_EQ(e[1], c.palette) << c.name;
        if (c.localTableBits) {
            std::vector<uint8_t> local;
            for (const Colour& k : image.localTable) local.insert(local.end(), {k.red, k.green, k.blue});
            EXPECT_EQ(fakedisplay::record().palettes.back(), local) << c.name;
        }
    }
    // The grey ramp of the last case runs from black to white.
    const auto& ramp = fakedisplay::record().palettes.back();
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[7 * 3], 255);
}

Image everyIndex(uint16_t left, uint16_t top, size_t count) {
    Image image = solid(left, top, 16, static_cast<uint16_t>((count + 15) / 16));
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i % count);
    return image;
}

TEST_F(Viewer, LaterImagesWithTablesOfTheirOwnAreDrawnThroughTheNearestShownColours) {
    std::vector<Colour> withDuplicates = scatteredTable(256, 7);
    withDuplicates[5] = withDuplicates[2];  // a tie goes to the lower index
    struct Case {
        const char* name;
        std::vector<Colour> global;   // empty: none
        std::vector<Colour> first;    // the first image's own table; empty: none
        std::vector<Colour> later;
        int planar;
        bool zeroBlack;
        size_t shown;
    } cases[] = {
        {"onto the first image's table", scatteredTable(2, 1), scatteredTable(256, 2), scatteredTable(256, 3), 0, false, 256},
        {"onto the global table", scatteredTable(256, 4), {}, scatteredTable(256, 5), 0, false, 256},
        {"entry 0 shown black", scatteredTable(256, 6), {}, scatteredTable(256, 8), 0, true, 256},
        {"ties to the lower index", withDuplicates, {}, scatteredTable(256, 9), 0, false, 256},
        // Tables that fill the screen's entries leave none free for a later table's colours.
        {"a planar screen full of a 16-entry table", scatteredTable(16, 10), {}, scatteredTable(256, 11), 4, false, 16},
        {"a planar screen, the first image's table", {}, scatteredTable(16, 12), scatteredTable(128, 13), 4, false, 16},
        {"pixels past a small table stay as they are", scatteredTable(256, 14), {}, scatteredTable(4, 15), 0, false, 256},
    };
    for (const Case& c : cases) {
        fakedisplay::reset(c.planar);
        fakedisplay::record().zeroBlack = c.zeroBlack;
        Image first = everyIndex(0, 0, 256), later = everyIndex(0, 20, 256), plain = everyIndex(0, 40, 256);
        first.localTable = c.first;
        later.localTable = c.later;
        GifBuilder gif;
        gif.header().screen(16, 60, c.global, c.global.empty() ? 8 : 0);
        GifViewer viewer = view(gif.image(first).image(later).image(plain).trailer());
        ASSERT_EQ(viewer.completed, 1) << c.name;
        const std::vector<Colour>& palette = c.first.empty() ? c.global : c.first;
        const auto& canvas = fakedisplay::record().canvas;
        for (int i = 0; i < 256; ++i) {
            int y = i / 16, x = i % 16;
            uint8_t mapped = static_cast<size_t>(i) < c.later.size()
                                 ? nearestShown(c.later[i], palette, c.shown, c.zeroBlack)
                                 : static_cast<uint8_t>(i);
            EXPECT_EQ(canvas.at({y, x}), i) << c.name << ": the first image is drawn as it is";
            EXPECT_EQ(canvas.at({20 + y, x}), mapped) << c.name << ": index " << i;
            EXPECT_EQ(canvas.at({40 + y, x}), i) << c.name << ": an image without a table is drawn as it is";
        }
        EXPECT_EQ(fakedisplay::eventsStartingWith("palette").size(), 1u) << c.name;
    }
}

TEST_F(Viewer, ThePaletteIsLoadedOnceAtTheFirstImage) {
    GifBuilder gif;
    gif.header().screen(2, 2, gifbuild::spreadTable(2));
    Image first = solid(0, 0, 1, 1), second = solid(1, 1, 1, 1);
    second.localTable = gifbuild::spreadTable(3);
    gif.image(first).image(second).trailer();
    GifViewer viewer = view(gif);
    EXPECT_EQ(fakedisplay::eventsStartingWith("palette"), Events{"palette 4"});
    EXPECT_EQ(fakedisplay::eventsStartingWith("setup").size(), 1u);
}

std::vector<Colour> coloursOf(const std::vector<uint8_t>& bytes) {
    std::vector<Colour> colours;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3) colours.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return colours;
}

bool sameColour(const Colour& a, const Colour& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

size_t distinctColours(const std::vector<Colour>& colours) {
    size_t n = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i; ++j) seen = seen || sameColour(colours[i], colours[j]);
        n += seen ? 0 : 1;
    }
    return n;
}

// The entries a later table's colours are drawn with, found the plain way: an entry that holds
// the colour, else the lowest free one, else the nearest. Entries loaded later hold what the
// DAC keeps of their colour.
struct EntryModel {
    std::vector<Colour> held;  // by entry
    std::vector<bool> holds;
    int background;
    std::vector<std::string> stores;

    EntryModel(const std::vector<Colour>& first, size_t screenEntries, int background)
        : held(screenEntries), holds(screenEntries), background(background) {
        for (size_t j = 0; j < first.size() && j < screenEntries; ++j) held[j] = first[j], holds[j] = true;
    }
    static uint8_t widened(uint8_t v) { return static_cast<uint8_t>((v & 0xFC) | (v >> 6)); }
    uint8_t entryFor(const Colour& c) {
        long bestDistance = -1;
        size_t best = 0;
        for (size_t j = 0; j < held.size(); ++j) {
            if (!holds[j]) continue;
            const Colour& p = held[j];
            long d = (c.red - p.red) * (c.red - p.red) + (c.green - p.green) * (c.green - p.green) +
                     (c.blue - p.blue) * (c.blue - p.blue);
            if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = j;
        }
        const Colour& b = held[best];
        if (bestDistance == 0 || ((b.red >> 2) == (c.red >> 2) && (b.green >> 2) == (c.green >> 2) && (b.blue >> 2) == (c.blue >> 2)))
            return static_cast<uint8_t>(best);
        for (size_t j = 0; j < held.size(); ++j) {
            if (holds[j] || static_cast<int>(j) == background) continue;
            holds[j] = true;
            held[j] = {widened(c.red), widened(c.green), widened(c.blue)};
            stores.push_back("entry " + std::to_string(j) + " " + std::to_string(c.red) + " " + std::to_string(c.green) +
                             " " + std::to_string(c.blue));
            return static_cast<uint8_t>(j);
        }
        return static_cast<uint8_t>(best);
    }
};

TEST_F(Viewer, FirstTablesLargerThanA16ColourScreenAreDrawnThroughColoursChosenForThem) {
    std::vector<Colour> threeColours(32, Colour{0, 85, 85});
    for (size_t i = 0; i < threeColours.size(); i += 3) threeColours[i] = Colour{85, 0, 170};
    threeColours[31] = Colour{255, 255, 255};
    struct Case {
        const char* name;
        std::vector<Colour> table;
        int16_t ega;
        bool zeroBlack;
        size_t chosen;  // the colours loaded; 0: the table as it is
    } cases[] = {
        {"a photo's 256 colours", scatteredTable(256, 20), 0, false, 16},
        {"entry 0 shown black: 15 chosen", scatteredTable(256, 21), 0, true, 16},
        {"an EGA: among its 64 colours", scatteredTable(256, 22), 1, false, 16},
        {"a table of 3 EGA colours gets those 3", threeColours, 1, false, 3},
        {"a table that fits is left alone", scatteredTable(16, 23), 0, false, 0},
        {"and on an EGA too", scatteredTable(8, 24), 1, false, 0},
    };
    const uint8_t background = 7;
    std::vector<Colour> later = scatteredTable(256, 30);
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> palettes;
        for (int run = 0; run < 2; ++run) {
            fakedisplay::reset(4);
            fakedisplay::record().zeroBlack = c.zeroBlack;
            egaFlag = c.ega;
            Image first = everyIndex(0, 0, c.table.size()), plain = everyIndex(0, 20, c.table.size());
            Image own = everyIndex(0, 40, later.size());
            own.localTable = later;
            GifBuilder gif;
            gif.header().screen(16, 60, c.table, 0, background).image(first).image(plain).image(own).trailer();
            GifViewer viewer = view(gif);
            egaFlag = 0;
            ASSERT_EQ(viewer.completed, 1) << c.name;
            ASSERT_EQ(fakedisplay::eventsStartingWith("palette").size(), 1u) << c.name;
            palettes.push_back(fakedisplay::record().palettes.back());
        }
        EXPECT_EQ(palettes[0], palettes[1]) << c.name << ": the same table gives the same colours";
        std::vector<Colour> loaded = coloursOf(palettes[0]);
        const auto& canvas = fakedisplay::record().canvas;
        if (c.chosen == 0) {
            EXPECT_EQ(palettes[0].size(), c.table.size() * 3) << c.name;
            EXPECT_EQ(fakedisplay::eventsStartingWith("clear"), Events{"clear 7"}) << c.name;
            for (size_t i = 0; i < c.table.size(); ++i) {
                EXPECT_TRUE(sameColour(loaded[i], c.table[i])) << c.name << ": entry " << i;
                EXPECT_EQ(canvas.at({static_cast<int>(i / 16), static_cast<int>(i % 16)}), i) << c.name;
            }
            continue;
        }
        ASSERT_EQ(loaded.size(), c.chosen) << c.name;
        // Entry 0 made black may repeat a black chosen for the others.
        EXPECT_GE(distinctColours(loaded), c.chosen - (c.zeroBlack ? 1 : 0)) << c.name;
        if (c.zeroBlack) EXPECT_TRUE(sameColour(loaded[0], Colour{0, 0, 0})) << c.name;
        for (const Colour& k : loaded)
            for (uint8_t v : {k.red, k.green, k.blue}) EXPECT_EQ(v % 85, 0) << c.name << ": " << int(v);
        // The maps see the colours as the DAC holds them.
        for (Colour& k : loaded) k = {EntryModel::widened(k.red), EntryModel::widened(k.green), EntryModel::widened(k.blue)};
        EXPECT_EQ(fakedisplay::eventsStartingWith("clear"),
                  Events{"clear " + std::to_string(nearestShown(c.table[background], loaded, loaded.size(), c.zeroBlack))})
            << c.name;
        for (size_t i = 0; i < c.table.size(); ++i) {
            int y = static_cast<int>(i / 16), x = static_cast<int>(i % 16);
            uint8_t expected = nearestShown(c.table[i], loaded, loaded.size(), c.zeroBlack);
            EXPECT_EQ(canvas.at({y, x}), expected) << c.name << ": the first image, index " << i;
            EXPECT_EQ(canvas.at({20 + y, x}), expected) << c.name << ": an image without a table, index " << i;
        }
        if (c.chosen < 16) continue;  // the free entries take the later colours
        for (size_t i = 0; i < later.size(); ++i) {
            EXPECT_EQ(canvas.at({40 + static_cast<int>(i / 16), static_cast<int>(i % 16)}),
                      nearestShown(later[i], loaded, loaded.size(), c.zeroBlack))
                << c.name << ": a table of its own, index " << i;
        }
    }
}

// The search run by run against a look at every entry: palettes of every size, some with
// repeated colours and grey runs (many equal components), entries added after the runs, and
// guesses good and bad.
TEST(ColourMap, NearestListedIsTheNearestOfAllEntriesTiesToTheLowest) {
    static const std::vector<Colour>* palette = nullptr;
    auto colourOf = [](uint8_t entry, uint8_t* colour) {
        const Colour& k = (*palette)[entry];
        colour[0] = k.red, colour[1] = k.green, colour[2] = k.blue;
    };
    for (size_t size : {1u, 2u, 7u, 16u, 17u, 100u, 255u, 256u}) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            std::vector<Colour> colours = scatteredTable(256, seed * 31 + static_cast<uint32_t>(size));
            if (seed == 2) {
                for (size_t i = 0; i < colours.size(); ++i) colours[i] = colours[i % 5];  // repeats
            }
            if (seed == 3) {
                for (size_t i = 0; i < colours.size(); ++i) {
                    uint8_t v = static_cast<uint8_t>(i * 7);
                    colours[i] = {v, v, static_cast<uint8_t>(i % 2 ? v : 255 - v)};
                }
            }
            palette = &colours;
            uint8_t entries[entrySetBytes] = {};
            size_t listed = seed == 4 ? size / 2 : size;  // the rest added after the runs
            for (size_t j = 0; j < listed; ++j) addToEntrySet(entries, static_cast<int16_t>(j * 256 / size));
            ColourList list;
            listColours(list, entries, colourOf);
            std::vector<size_t> numbers;
            for (size_t j = 0; j < listed; ++j) numbers.push_back(j * 256 / size);
            for (size_t j = listed; j < size; ++j) {
                uint8_t number = static_cast<uint8_t>(j * 256 / size);
                uint8_t colour[3];
                colourOf(number, colour);
                addListedColour(list, number, colour);
                numbers.push_back(number);
            }
            std::vector<Colour> queries = scatteredTable(300, seed + 1000);
            queries.insert(queries.end(), colours.begin(), colours.begin() + 20);
            int16_t guess = 0;
            for (size_t q = 0; q < queries.size(); ++q) {
                const Colour& c = queries[q];
                long bestDistance = -1;
                size_t best = 0;
                for (size_t n : numbers) {
                    const Colour& p = colours[n];
                    long d = (c.red - p.red) * (c.red - p.red) + (c.green - p.green) * (c.green - p.green) +
                             (c.blue - p.blue) * (c.blue - p.blue);
                    if (bestDistance < 0 || d < bestDistance || (d == bestDistance && n < best)) bestDistance = d, best = n;
                }
                uint8_t colour[3] = {c.red, c.green, c.blue};
                uint32_t distance = 0;
                if (q % 3 == 0) guess = static_cast<int16_t>(q % 300);  // any place at all
                uint8_t found = nearestListed(list, colour, &distance, &guess);
                ASSERT_EQ(found, best) << size << " entries, seed " << seed << ", query " << q;
                ASSERT_EQ(distance, static_cast<uint32_t>(bestDistance));
            }
        }
    }
}

TEST_F(Viewer, ReducedColoursAreTheEgaColoursMostOfTheTableIsNear) {
    std::vector<uint8_t> chosen(16 * 3);
    // 16 groups of entries round EGA colours, and a few entries near others: the groups win.
    std::vector<Colour> egaTable;
    for (int i = 0; i < 256; ++i) {
        int cell = i < 240 ? (i % 16) * 4 + 1 : (i % 16) * 4 + 2;
        auto level = [&](int shift) { return static_cast<uint8_t>(std::clamp(((cell >> shift) & 3) * 85 + i / 16 % 5 - 2, 0, 255)); };
        egaTable.push_back({level(4), level(2), level(0)});
    }
    ASSERT_EQ(reduceColours(&egaTable[0].red, 256, 16, chosen.data()), 16);
    std::vector<Colour> ega = coloursOf(chosen);
    for (int g = 0; g < 16; ++g) {
        int cell = g * 4 + 1;
        Colour want{static_cast<uint8_t>((cell >> 4 & 3) * 85), static_cast<uint8_t>((cell >> 2 & 3) * 85),
                    static_cast<uint8_t>((cell & 3) * 85)};
        EXPECT_TRUE(std::any_of(ega.begin(), ega.end(), [&](const Colour& k) { return sameColour(k, want); }))
            << "EGA colour " << cell;
    }
    // 20 entries on 20 EGA colours, one each: the first 16 the table holds, in its order.
    std::vector<Colour> once;
    for (int i = 0; i < 20; ++i) {
        int cell = (i * 7 + 3) % 64;
        once.push_back({static_cast<uint8_t>((cell >> 4 & 3) * 85), static_cast<uint8_t>((cell >> 2 & 3) * 85),
                        static_cast<uint8_t>((cell & 3) * 85)});
    }
    ASSERT_EQ(reduceColours(&once[0].red, 20, 16, chosen.data()), 16);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(sameColour(coloursOf(chosen)[i], once[i])) << i;
    EXPECT_EQ(reduceColours(&once[0].red, 5, 16, chosen.data()), 5) << "fewer EGA colours than wanted: all of them";
}

TEST_F(Viewer, LaterTablesColoursGoIntoEntriesNoPixelUsesUntilNoneAreLeft) {
    const Colour black{0, 0, 0}, white{255, 255, 255}, magenta{255, 0, 255}, blue{0, 0, 255};
    struct Case {
        const char* name;
        int planar;
        std::vector<Colour> first;
        uint8_t background;
        std::vector<std::vector<Colour>> later;  // one image each
        std::vector<std::string> stores;         // empty: not checked beyond the model
    } cases[] = {
        {"a slideshow's 2-entry first table", 0, {black, white}, 0,
         {{magenta, black}, {blue, white, {254, 2, 253}, {128, 128, 128}}},
         {"entry 2 255 0 255", "entry 3 0 0 255", "entry 4 128 128 128"}},
        {"the background entry is not given out", 0, {black, white}, 2, {{magenta, blue}},
         {"entry 3 255 0 255", "entry 4 0 0 255"}},
        {"a planar screen's 12 free entries, then none", 4, scatteredTable(4, 50), 0,
         {scatteredTable(16, 51), scatteredTable(16, 52)}, {}},
        {"254 free entries for 512 new colours", 0, {black, white}, 0,
         {scatteredTable(256, 53), scatteredTable(256, 54)}, {}},
    };
    for (const Case& c : cases) {
        fakedisplay::reset(c.planar);
        GifBuilder gif;
        gif.header().screen(16, 16 * 20, c.first, 0, c.background).image(solid(0, 0, 1, 1, 0));
        for (size_t k = 0; k < c.later.size(); ++k) {
            Image image = everyIndex(0, static_cast<uint16_t>(20 + 20 * k), c.later[k].size());
            image.localTable = c.later[k];
            gif.image(image);
        }
        GifViewer viewer = view(gif.trailer());
        ASSERT_EQ(viewer.completed, 1) << c.name;
        EntryModel model(c.first, c.planar ? 16 : 256, c.background);
        const auto& canvas = fakedisplay::record().canvas;
        for (size_t k = 0; k < c.later.size(); ++k) {
            for (size_t i = 0; i < c.later[k].size(); ++i) {
                int y = static_cast<int>(20 + 20 * k + i / 16), x = static_cast<int>(i % 16);
                EXPECT_EQ(canvas.at({y, x}), model.entryFor(c.later[k][i])) << c.name << ": image " << k << ", index " << i;
            }
        }
        EXPECT_EQ(fakedisplay::eventsStartingWith("entry "), model.stores) << c.name;
        if (!c.stores.empty()) EXPECT_EQ(model.stores, c.stores) << c.name;
        // The entries reach the adapter before the image that needs them is drawn.
        const Events& events = fakedisplay::record().events;
        auto lastStore = std::find_if(events.rbegin(), events.rend(), [](const std::string& e) { return e.rfind("entry ", 0) == 0; });
        if (lastStore != events.rend()) {
            auto apply = std::find(lastStore.base(), events.end(), "apply");
            ASSERT_NE(apply, events.end()) << c.name;
            EXPECT_EQ(std::find_if(lastStore.base(), apply, [](const std::string& e) { return e.rfind("put", 0) == 0; }), apply)
                << c.name << ": drawn before the entries were sent";
        }
    }
}

TEST_F(Viewer, PlanarScreensGetThePlanarWriters) {
    fakedisplay::reset(4);
    GifViewer viewer = view(GifBuilder().header().screen(2, 2, gifbuild::spreadTable(4)).image(solid(0, 0, 2, 2)).trailer());
    EXPECT_EQ(fakedisplay::eventsStartingWith("planar").size(), 2u);
}

TEST_F(Viewer, ManyImagesLeaveNoRecordsBehind) {
    GifBuilder gif;
    gif.header().screen(8, 8, gifbuild::spreadTable(2));
    for (int i = 0; i < 300; ++i) {
        Image frame = solid(0, 0, 8, 8, static_cast<uint8_t>(i & 3));
        frame.localTable = gifbuild::spreadTable(8);
        gif.image(frame);
    }
    GifViewer viewer = view(gif.trailer());
    EXPECT_EQ(viewer.completed, 1);
    EXPECT_EQ(fakedisplay::eventsStartingWith("start").size(), 300u * 8);
}

}  // namespace

// ---- Hostile and broken files ---------------------------------------------------------------

namespace {

// Index (i / 1000) % 4 for pixel i: long runs, so a few hundred bytes hold 65535 pixels.
std::vector<uint8_t> compressedRuns(size_t pixels) {
    std::vector<uint8_t> indices(pixels);
    for (size_t i = 0; i < pixels; ++i) indices[i] = static_cast<uint8_t>((i / 1000) % 4);
    return gifbuild::imageDataBlocks(2, gifbuild::lzwCompress(indices, 2));
}

// Every row start and every pixel the writers were given, checked against the 16-bit range:
// a run starts at column 32767 at the latest, so no pixel lies past 32767 + 1023.
void expectNothingWrapped(const std::string& name) {
    size_t badStarts = 0, badPixels = 0;
    for (const auto& e : fakedisplay::eventsStartingWith("start ")) {
        int row = -1, column = -1;
        if (std::sscanf(e.c_str(), "start %d %d", &row, &column) != 2 || row < 0 || column < 0) ++badStarts;
    }
    for (const auto& entry : fakedisplay::record().canvas) {
        auto [row, column] = entry.first;
        if (row < 0 || row >= 32767 || column < 0 || column >= 32767 + 1024) ++badPixels;
    }
    EXPECT_EQ(badStarts, 0u) << name;
    EXPECT_EQ(badPixels, 0u) << name;
}

TEST_F(Viewer, ImagesWithoutPixelsAreSteppedOverAndTheFileReadsOn) {
    struct Case {
        uint16_t width, height;
    } cases[] = {{0, 5}, {5, 0}, {0, 0}};
    for (const Case& c : cases) {
        fakedisplay::reset();
        GifBuilder gif;
        gif.header().screen(10, 10, gifbuild::spreadTable(2)).raw(gifbuild::imageDescriptor(0, 0, c.width, c.height));
        gif.raw({2, 2, 0x4C, 0x01, 0});  // code size, one block of data, terminator
        gif.image(solid(0, 0, 10, 10, 2)).trailer();
        GifViewer viewer = view(gif);
        std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(viewer.completed, 1) << name;
        EXPECT_EQ(fakedisplay::eventsStartingWith("setup"), Events{"setup 10 10 4"}) << name;
        EXPECT_EQ(fakedisplay::eventsStartingWith("put").size(), 10u) << name;
        const auto& canvas = fakedisplay::record().canvas;
        EXPECT_EQ(canvas.count({9, 9}) ? canvas.at({9, 9}) : -1, 2) << name;
    }
    // Nothing but an empty image on an empty screen: read to the end, no picture size.
    fakedisplay::reset();
    GifViewer empty = view(GifBuilder().header().screen(0, 0, gifbuild::spreadTable(2))
                               .raw(gifbuild::imageDescriptor(0, 0, 0, 0)).raw({2, 2, 0x4C, 0x01, 0}).trailer());
    EXPECT_EQ(empty.completed, 1);
    EXPECT_EQ(empty.pictureHeight, 0);
}

TEST_F(Viewer, EdgesPastTheSixteenBitRangeAreHeldAt32767AndNeverWrapOntoTheScreen) {
    struct Case {
        const char* name;
        uint16_t screenWidth, screenHeight;
        std::vector<uint8_t> image;  // descriptor and data
        const char* setup;
        int16_t imageLeft, imageTop, imageRight, imageBottom;
        size_t starts, puts;
    } cases[] = {
        {"left 65530", 10, 10, [] { auto d = gifbuild::imageDescriptor(65530, 0, 10, 1); auto p = compressedRuns(10); d.insert(d.end(), p.begin(), p.end()); return d; }(),
         "setup 10 32767 4", 32767, 0, 32767, 1, 0, 0},
        {"at 40000,40000", 10, 10, [] { auto d = gifbuild::imageDescriptor(40000, 40000, 10, 10); auto p = compressedRuns(100); d.insert(d.end(), p.begin(), p.end()); return d; }(),
         "setup 32767 32767 4", 32767, 32767, 32767, 32767, 0, 0},
        {"1x40000", 10, 10, [] { auto d = gifbuild::imageDescriptor(0, 0, 1, 40000); auto p = compressedRuns(40000); d.insert(d.end(), p.begin(), p.end()); return d; }(),
         "setup 32767 10 4", 0, 0, 1, 32767, 32768, 32767},
        {"1x40000 interlaced", 10, 10, [] { auto d = gifbuild::imageDescriptor(0, 0, 1, 40000, 0x40); auto p = compressedRuns(40000); d.insert(d.end(), p.begin(), p.end()); return d; }(),
         "setup 32767 10 4", 0, 0, 1, 32767, 32768, 32767},
        {"65535x1 at 1000", 10, 10, [] { auto d = gifbuild::imageDescriptor(1000, 0, 65535, 1); auto p = compressedRuns(65535); d.insert(d.end(), p.begin(), p.end()); return d; }(),
         "setup 10 32767 4", 1000, 0, 32767, 1, 1, 32},
        {"screen 40000x40000", 40000, 40000, [] { auto d = gifbuild::imageDescriptor(5, 6, 3, 2); auto p = compressedRuns(6); d.insert(d.end(), p.begin(), p.end()); return d; }(),
         "setup 32767 32767 4", 5, 6, 8, 8, 2, 2},
    };
    for (const Case& c : cases) {
        fakedisplay::reset();
        GifViewer viewer = view(GifBuilder().header().screen(c.screenWidth, c.screenHeight, gifbuild::spreadTable(2))
                                    .raw(c.image).trailer());
        EXPECT_EQ(viewer.completed, 1) << c.name;
        EXPECT_EQ(fakedisplay::eventsStartingWith("setup"), Events{c.setup}) << c.name;
        EXPECT_EQ(viewer.imageLeft, c.imageLeft) << c.name;
        EXPECT_EQ(viewer.imageTop, c.imageTop) << c.name;
        EXPECT_EQ(viewer.imageRight, c.imageRight) << c.name;
        EXPECT_EQ(viewer.imageBottom, c.imageBottom) << c.name;
        EXPECT_EQ(fakedisplay::eventsStartingWith("start").size(), c.starts) << c.name;
        EXPECT_EQ(fakedisplay::eventsStartingWith("put").size(), c.puts) << c.name;
        expectNothingWrapped(c.name);
    }
    // The tall interlaced image: each row below 32768 started once, in the four-pass order.
    fakedisplay::reset();
    auto tall = gifbuild::imageDescriptor(0, 0, 1, 40000, 0x40);
    auto data = compressedRuns(40000);
    tall.insert(tall.end(), data.begin(), data.end());
    GifViewer viewer = view(GifBuilder().header().screen(10, 10, gifbuild::spreadTable(2)).raw(tall).trailer());
    std::vector<int> rows;
    for (const auto& e : fakedisplay::eventsStartingWith("start ")) rows.push_back(std::stoi(e.substr(6)));
    ASSERT_EQ(rows.size(), 32768u);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + 3), (std::vector<int>{0, 8, 16}));
    EXPECT_EQ(rows[4096], 4);  // pass 1 begins after the 4096 rows of pass 0 below 32768
    std::sort(rows.begin(), rows.end());
    for (int y = 0; y < 32768; ++y) ASSERT_EQ(rows[static_cast<size_t>(y)], y);
}

TEST_F(Viewer, FileCutAtEveryLengthEndsCleanlyAndDrawsNoMoreThanTheWholeFile) {
    GifBuilder gif;
    gif.header().screen(6, 5, gifbuild::spreadTable(2), 0, 1).comment("c");
    Image second = rowNumbered(4, 3);
    second.left = 2;
    second.interlaced = true;
    second.localTable = gifbuild::spreadTable(2);
    gif.image(rowNumbered(6, 5)).graphicControl(5).image(second).trailer();
    const std::vector<uint8_t> whole = gif.bytes();
    const size_t opens = 6 + 7 + 4 * 3;  // signature, screen descriptor, global table
    size_t lastPuts = 0;
    for (size_t length = 0; length <= whole.size(); ++length) {
        fakedisplay::reset();
        GifViewer viewer = view(GifBuilder().raw(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length))));
        EXPECT_EQ(viewer.opened == 0, length < opens) << length;
        EXPECT_EQ(viewer.completed, length == whole.size() ? 1 : 0) << length;
        size_t puts = fakedisplay::eventsStartingWith("put").size();
        EXPECT_GE(puts, lastPuts) << length;
        EXPECT_LE(fakedisplay::eventsStartingWith("setup").size(), 1u) << length;
        lastPuts = puts;
        expectNothingWrapped("cut at " + std::to_string(length));
    }
    EXPECT_EQ(lastPuts, 5u + 3u);
}

TEST_F(Viewer, HostileFilesEndCleanlyWithTheOutcomeAUserExpects) {
    struct Outcome {
        bool opens;
        int16_t completed, pictureHeight;
        const char* clear;  // the clearScreen event, "" for none
    };
    const std::map<std::string, Outcome> outcomes = {
        {"SignatureGif00z", {true, 1, 10, "clear 0"}},
        {"CutInsideTheScreenDescriptor", {false, 0, 0, ""}},
        {"LzwCodeSizeAbove8", {true, 0, 0, ""}},
        {"LzwCodesBeyondTheTable", {true, 0, 10, "clear 0"}},
        {"FullCodeTableWithoutClearCode", {true, 1, 96, "clear 0"}},
        {"Image65535x65535InATinyFile", {true, 0, 32767, "clear 0"}},
        {"BackgroundIndexBeyondTheTable", {true, 1, 10, "clear 200"}},
        {"FiveThousandExtensionBlocks", {true, 1, 10, "clear 0"}},
        {"NoEndRecord", {true, 0, 10, "clear 0"}},
        {"ExtensionWithoutSubBlocks", {true, 1, 10, "clear 0"}},
        {"NoImageAtAll", {true, 1, 0, ""}},
    };
    for (const auto& [name, outcome] : outcomes) gifbuild::hostileFile(name);  // each name is in the list
    // Every hostile file ends by itself and never draws outside the 16-bit range; those in
    // the table also give their outcome.
    for (const gifbuild::HostileFile& file : gifbuild::hostileFiles()) {
        fakedisplay::reset();
        GifViewer viewer = view(GifBuilder().raw(file.bytes));
        expectNothingWrapped(file.name);
        auto found = outcomes.find(file.name);
        if (found == outcomes.end()) continue;
        const Outcome& c = found->second;
        EXPECT_EQ(viewer.opened != 0, c.opens) << file.name;
        EXPECT_EQ(viewer.completed, c.completed) << file.name;
        EXPECT_EQ(viewer.pictureHeight, c.pictureHeight) << file.name;
        Events clears = fakedisplay::eventsStartingWith("clear");
        EXPECT_EQ(clears, *c.clear ? Events{c.clear} : Events{}) << file.name;
    }
    // The stream that left its table full decodes to exactly its pixels.
    std::vector<uint8_t> noisy(64 * 96);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>(((i * 7919u) >> 5) & 3);
    fakedisplay::reset();
    GifViewer viewer = view(GifBuilder().raw(gifbuild::hostileFile("FullCodeTableWithoutClearCode")));
    size_t wrong = 0;
    for (size_t i = 0; i < noisy.size(); ++i)
        if (fakedisplay::record().canvas.at({static_cast<int>(i / 64), static_cast<int>(i % 64)}) != noisy[i]) ++wrong;
    EXPECT_EQ(wrong, 0u);
}

}  // namespace

// ---- Transparency and disposal ------------------------------------------------------------

// An image from rows of hex digits, one a pixel.
Image fromRows(uint16_t left, uint16_t top, const std::vector<std::string>& rows) {
    Image image = solid(left, top, static_cast<uint16_t>(rows[0].size()), static_cast<uint16_t>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            image.pixels[y * rows[0].size() + x] = static_cast<uint8_t>(std::stoi(rows[y].substr(x, 1), nullptr, 16));
    return image;
}

// The canvas as rows of hex digits; '.' where nothing was written since the screen was cleared.
std::vector<std::string> canvasRows(int height, int width) {
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (const auto& [at, index] : fakedisplay::record().canvas)
        if (at.first < height && at.second < width) rows[at.first][at.second] = "0123456789abcdef"[index & 15];
    return rows;
}

struct Frame {
    Image image;
    int transparent = -1;  // -1 and disposal 0: no Graphic Control Extension
    int disposal = 0;
};

GifBuilder animation(const std::vector<Frame>& frames, bool trailer = true) {
    GifBuilder gif;
    gif.header().screen(4, 2, gifbuild::spreadTable(3), 0, 5);
    for (const Frame& f : frames) {
        if (f.transparent >= 0 || f.disposal != 0) gif.graphicControl(0, f.transparent, f.disposal);
        gif.image(f.image);
    }
    if (trailer) gif.trailer();
    return gif;
}

TEST_F(Viewer, TransparencyAndDisposalComposeTheLastFrame) {
    const Image full1 = fromRows(0, 0, {"1111", "1111"});
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        std::vector<std::string> screen;  // 5 is the background colour
    } cases[] = {
        {"a first image's transparent pixels leave the cleared screen", {{fromRows(0, 0, {"1313", "3322"}), 3}},
         {"1.1.", "..22"}},
        {"transparent pixels show the earlier image", {{full1}, {fromRows(0, 0, {"0200", "2002"}), 0}}, {"1211", "2112"}},
        {"an index is transparent only for the image after its extension",
         {{full1}, {fromRows(0, 0, {"0200", "2002"}), 0}, {fromRows(0, 1, {"00"})}}, {"1211", "0012"}},
        {"a transparent index the image never uses", {{full1}, {fromRows(1, 0, {"22"}), 7}}, {"1221", "1111"}},
        {"disposal 0 leaves the image", {{full1}, {fromRows(1, 0, {"22"}), -1, 0}, {fromRows(3, 1, {"3"})}},
         {"1221", "1113"}},
        {"disposal 1 leaves the image", {{full1}, {fromRows(1, 0, {"22"}), -1, 1}, {fromRows(3, 1, {"3"})}},
         {"1221", "1113"}},
        {"disposals 4 to 7 leave the image", {{full1}, {fromRows(1, 0, {"22"}), -1, 6}, {fromRows(3, 1, {"3"})}},
         {"1221", "1113"}},
        {"disposal 2 clears the rectangle to the background",
         {{full1}, {fromRows(1, 0, {"2", "2"}), -1, 2}, {fromRows(3, 1, {"3"})}}, {"1511", "1513"}},
        {"disposal 2 clears transparent pixels of the rectangle too",
         {{full1}, {fromRows(1, 0, {"20"}), 0, 2}, {fromRows(3, 1, {"3"})}}, {"1551", "1113"}},
        {"disposal 3 puts the earlier screen back",
         {{full1}, {fromRows(1, 0, {"22", "22"}), -1, 3}, {fromRows(3, 1, {"3"})}}, {"1111", "1113"}},
        {"disposal 3 after disposal 2 puts back the cleared rectangle",
         {{full1, -1, 2}, {fromRows(1, 0, {"22"}), -1, 3}, {fromRows(3, 1, {"3"})}}, {"5555", "5553"}},
        {"disposal 3 twice, then an image",
         {{full1}, {fromRows(0, 0, {"22"}), -1, 3}, {fromRows(2, 0, {"44"}), -1, 3}, {fromRows(3, 1, {"3"})}},
         {"1111", "1113"}},
        {"the last image is never disposed: 2", {{full1}, {fromRows(1, 0, {"22"}), -1, 2}}, {"1221", "1111"}},
        {"the last image is never disposed: 3", {{full1}, {fromRows(1, 0, {"20"}), 0, 3}}, {"1211", "1111"}},
        {"a first and last image of disposal 3", {{fromRows(0, 0, {"1313", "3322"}), 3, 3}}, {"1.1.", "..22"}},
    };
    for (const Case& c : cases) {
        fakedisplay::reset();
        GifViewer viewer = view(animation(c.frames));
        EXPECT_EQ(viewer.completed, 1) << c.name;
        EXPECT_EQ(canvasRows(2, 4), c.screen) << c.name;
    }
}

TEST_F(Viewer, TransparentImagesGoToTheWritersThatPassTheTransparentIndexOver) {
    Image image = fromRows(1, 0, {"11133231", "33333333", "22222222"});
    GifBuilder gif;
    gif.header().screen(9, 3, gifbuild::spreadTable(2)).graphicControl(0, 3).image(image).trailer();
    GifViewer viewer = view(gif);
    Events drawn(fakedisplay::record().events.begin() + 3, fakedisplay::record().events.end());
    EXPECT_EQ(drawn, (Events{"start 0 1", "opaque 8 3", "start 1 1", "opaque 8 3", "start 2 1", "opaque 8 3"}));
    EXPECT_EQ(canvasRows(3, 9), (std::vector<std::string>{".111..2.1", ".........", ".22222222"}));
}

TEST_F(Viewer, LongRowsOfTransparentImagesGoOnChunkByChunk) {
    Image image = solid(0, 0, 2100, 1, 1);
    for (int x : {1023, 1024, 2099}) image.pixels[static_cast<size_t>(x)] = 0;
    GifBuilder gif;
    gif.header().screen(2100, 1, gifbuild::spreadTable(1)).graphicControl(0, 0).image(image).trailer();
    GifViewer viewer = view(gif);
    Events drawn(fakedisplay::record().events.begin() + 3, fakedisplay::record().events.end());
    EXPECT_EQ(drawn, (Events{"start 0 0", "opaque 1024 0", "opaque 1024 0", "opaque 52 0"}));
    EXPECT_EQ(fakedisplay::record().canvas.count({0, 1024}), 0u);
    EXPECT_EQ(fakedisplay::record().canvas.at({0, 2098}), 1);
}

TEST_F(Viewer, TransparentIndexIsThatOfTheImagesOwnTableBeforeTheMap) {
    // Local index 2 is transparent; it maps onto global entry 0, which must not be written.
    std::vector<Colour> global{{0, 0, 0}, {255, 255, 255}};
    Image first = fromRows(0, 0, {"1111"});
    Image later = fromRows(0, 0, {"0210"});
    later.localTable = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    GifBuilder gif;
    gif.header().screen(4, 1, global).image(first).graphicControl(0, 2).image(later).trailer();
    GifViewer viewer = view(gif);
    EXPECT_EQ(canvasRows(1, 4), (std::vector<std::string>{"1101"}));
}

TEST_F(Viewer, DisposalClearsOnlyWhatTheScreenAndThePictureHold) {
    // A 4x2 picture on a 3-column screen; the second image reaches a row and a column past both.
    fakedisplay::reset();
    fakedisplay::record().screenWidth = 3;
    GifBuilder gif = animation({{fromRows(0, 0, {"1111", "1111"})}, {fromRows(1, 1, {"222", "222"}), -1, 2},
                                {fromRows(0, 0, {"3"})}});
    GifViewer viewer = view(gif);
    Events fill;
    const Events& events = fakedisplay::record().events;
    auto second = std::find(events.begin(), events.end(), "start 2 1");
    ASSERT_NE(second, events.end());
    auto third = std::find(second, events.end(), "start 0 0");
    EXPECT_EQ(Events(second + 1, third), (Events{"start 1 1", "put 2"}));
    EXPECT_EQ(canvasRows(2, 3), (std::vector<std::string>{"311", "155"}));
}

TEST_F(Viewer, PlanarScreensGetTheStretchesAndTheFillToo) {
    fakedisplay::reset(4);
    GifViewer viewer = view(animation({{fromRows(0, 0, {"1111", "1111"})}, {fromRows(1, 0, {"2"}), -1, 2},
                                       {fromRows(0, 0, {"3003"}), 0}}));
    EXPECT_EQ(canvasRows(2, 4), (std::vector<std::string>{"3513", "1111"}));
    EXPECT_EQ(fakedisplay::eventsStartingWith("planar").size(), fakedisplay::eventsStartingWith("start").size());
}

TEST_F(Viewer, RestoreToPreviousImageThatEndsTheFileIsDrawnHoweverTheFileEnds) {
    struct Case {
        const char* name;
        std::vector<uint8_t> tail;  // after the disposal-3 image
        int completed;
    } cases[] = {
        {"the end record", {0x3B}, 1},
        {"extensions, then the end record", {0x21, 0xFE, 1, 'x', 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x3B}, 1},
        {"a bad record", {'x'}, 0},
        {"the end of the file", {}, 0},
        {"an image descriptor cut short", {0x2C, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        fakedisplay::reset();
        GifBuilder gif = animation({{fromRows(0, 0, {"1111", "1111"})}, {fromRows(1, 0, {"20", "02"}), 0, 3}}, false);
        GifViewer viewer = view(gif.raw(c.tail));
        EXPECT_EQ(viewer.completed, c.completed) << c.name;
        EXPECT_EQ(canvasRows(2, 4), (std::vector<std::string>{"1211", "1121"})) << c.name;
    }
}

TEST_F(Viewer, RestoreToPreviousImageCutShortShowsTheRowsDecoded) {
    GifBuilder gif;
    gif.header().screen(200, 50, gifbuild::spreadTable(8)).graphicControl(0, -1, 3).image(rowNumbered(200, 50));
    std::vector<uint8_t> bytes = gif.bytes();
    bytes.resize(bytes.size() / 2);
    GifViewer viewer = view(GifBuilder().raw(bytes));
    EXPECT_EQ(viewer.completed, 0);
    auto& canvas = fakedisplay::record().canvas;
    EXPECT_EQ(canvas.at({10, 199}), 10);
    EXPECT_EQ(canvas.count({49, 0}), 0u);
}

TEST_F(Viewer, RestoreToPreviousImagesThatAnImageFollowsAreNeverDrawn) {
    std::vector<Frame> frames{{fromRows(0, 0, {"1111", "1111"})}};
    for (int i = 0; i < 50; ++i) frames.push_back({fromRows(0, 0, {"2222"}), -1, 3});
    frames.push_back({fromRows(0, 1, {"3"})});
    GifViewer viewer = view(animation(frames));
    EXPECT_EQ(viewer.completed, 1);
    EXPECT_EQ(fakedisplay::eventsStartingWith("put").size(), 3u);
    EXPECT_EQ(canvasRows(2, 4), (std::vector<std::string>{"1111", "3111"}));
}

TEST_F(Viewer, RestoreToPreviousImagesThatAreNotDrawnTakeNoPaletteEntries) {
    GifBuilder gif;
    gif.header().screen(4, 1, {{0, 0, 0}, {255, 255, 255}});
    gif.image(fromRows(0, 0, {"0101"}));
    for (uint8_t k = 0; k < 3; ++k) {
        Image undrawn = fromRows(0, 0, {"0000"});
        undrawn.localTable = {{static_cast<uint8_t>(200 + k), 0, 0}, {0, 0, 0}};
        gif.graphicControl(0, -1, 3).image(undrawn);
    }
    Image last = fromRows(3, 0, {"0"});
    last.localTable = {{0, 0, 252}, {0, 0, 0}};
    GifViewer viewer = view(gif.image(last).trailer());
    EXPECT_EQ(viewer.completed, 1);
    EXPECT_EQ(canvasRows(1, 4), (std::vector<std::string>{"0102"}));
    const auto& dac = fakedisplay::record().dac;
    EXPECT_EQ((std::vector<int>{dac[6], dac[7], dac[8]}), (std::vector<int>{0, 0, 63}));
}
