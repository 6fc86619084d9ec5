// The viewer's walk over a file's records, on a display that writes down what it is asked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_display.h"
#include "gif_builder.h"
#include "temp_folder.h"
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
    EXPECT_NE(viewer.gif, nullptr);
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
    busy.comment("a comment").graphicControl(100, 2);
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
    EXPECT_NE(viewer.gif, nullptr);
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
    EXPECT_EQ(notGif.gif, nullptr);
    EXPECT_EQ(notGif.completed, 0);
    GifViewer missing(folder.path("missing.gif").c_str());
    EXPECT_EQ(missing.gif, nullptr);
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
    }
    // The grey ramp of the last case runs from black to white.
    const auto& ramp = fakedisplay::record().palettes.back();
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[7 * 3], 255);
}

TEST_F(Viewer, LocalTablesNeverReachThePaletteAfterTheFirstImage) {
    GifBuilder gif;
    gif.header().screen(2, 2, gifbuild::spreadTable(2));
    Image first = solid(0, 0, 1, 1), second = solid(1, 1, 1, 1);
    second.localTable = gifbuild::spreadTable(3);
    gif.image(first).image(second).trailer();
    GifViewer viewer = view(gif);
    EXPECT_EQ(fakedisplay::eventsStartingWith("palette"), Events{"palette 4"});
    EXPECT_EQ(fakedisplay::eventsStartingWith("setup").size(), 1u);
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
