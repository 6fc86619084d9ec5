// What the Linux program writes around the pictures: names and values made safe for a
// terminal, and the picture's size for the window's title, found in the bytes as they pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif_builder.h"
#include "platform/host/picture_size.h"
#include "platform/host/visible_text.h"

using gifbuild::GifBuilder;
using gifbuild::Image;

namespace {

struct Shown {
    std::string text, visible;
};

TEST(VisibleText, ControlsBecomeEscapesPrintableTextAndUtf8StayAsTheyAre) {
    const Shown cases[] = {
        {"plain name.gif", "plain name.gif"},
        {"\x1b]2;PWNED\x07x.gif", "\\x1b]2;PWNED\\x07x.gif"},
        {"a\tb\rc\nd", "a\\x09b\\x0dc\\x0ad"},
        {"del\x7f", "del\\x7f"},
        {"raw C1 \x9b" "31m", "raw C1 \\x9b31m"},
        {"UTF-8 C1 \xc2\x9b" "31m", "UTF-8 C1 \\xc2\\x9b31m"},
        {"\xc2\x85next line", "\\xc2\\x85next line"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xbc.gif", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xbc.gif"},
        {"\xc2\xa0no-break space", "\xc2\xa0no-break space"},
        {"Latin-1 caf\xe9", "Latin-1 caf\\xe9"},
        {"cut \xe2\x82", "cut \\xe2\\x82"},
        {"overlong \xc0\x9b", "overlong \\xc0\\x9b"},
        {"lone \xff\xfe bytes \xa0", "lone \\xff\\xfe bytes \\xa0"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xf4\\x90\\x80\\x80"},
        {"stray continuation \x80\xbf", "stray continuation \\x80\\xbf"},
        // Bidirectional controls: "gif.exe" shown as "exe.gif" by U+202E, and the others.
        {"photo\xe2\x80\xae" "exe.gif", "photo\\xe2\\x80\\xaeexe.gif"},
        {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
         "\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad"},
        {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f\\xd8\\x9c"},
        {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
         "\\xe2\\x81\\xa6\\xe2\\x81\\xa7\\xe2\\x81\\xa8\\xe2\\x81\\xa9"},
        // Their neighbours are ordinary text.
        {"\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b",
         "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b"},
        {"back\\slash", "back\\slash"},
    };
    for (const Shown& c : cases) EXPECT_EQ(visibleText(c.text), c.visible) << c.text;
}

TEST(VisibleText, TheMessagesOwnLineEndIsKept) {
    std::string message = "Cannot open file a\nb.gif\n";
    EXPECT_EQ(visibleText(message.data(), message.size(), true), "Cannot open file a\\x0ab.gif\n");
    EXPECT_EQ(visibleText(message.data(), message.size(), false), "Cannot open file a\\x0ab.gif\\x0a");
    EXPECT_EQ(visibleText("No GIF files specified", 22, true), "No GIF files specified");
}

struct SizeCase {
    const char* what;
    uint16_t screenWidth, screenHeight;
    Image image;
    bool withExtensions;
    uint16_t width, height;
};

Image imageAt(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    Image image;
    image.left = left;
    image.top = top;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 1);
    return image;
}

TEST(PictureSize, TheScreenWidenedToHoldTheFirstImageFedInAnyPieces) {
    const SizeCase cases[] = {
        {"image as large as the screen", 64, 48, imageAt(0, 0, 64, 48), false, 64, 48},
        {"image past the screen's right and bottom", 64, 48, imageAt(40, 30, 50, 20), false, 90, 50},
        {"extensions and a comment before the image", 64, 48, imageAt(0, 0, 8, 8), true, 64, 48},
        {"screen of size 0", 0, 0, imageAt(3, 2, 10, 5), false, 13, 7},
        {"edges past the largest coordinate", 100, 100, imageAt(65535, 0, 1, 1), false, 32767, 100},
    };
    for (const SizeCase& c : cases) {
        GifBuilder gif;
        gif.header().screen(c.screenWidth, c.screenHeight, gifbuild::spreadTable(2));
        if (c.withExtensions) gif.graphicControl(10, 1).comment(std::string(255, 'x')).comment("hi");
        std::vector<uint8_t> bytes = gif.image(c.image).trailer().bytes();
        for (size_t piece : {size_t{1}, size_t{7}, bytes.size()}) {
            PictureSizeWatcher watcher;
            for (size_t at = 0; at < bytes.size(); at += piece) {
                watcher.take(&bytes[at], std::min(piece, bytes.size() - at));
            }
            ASSERT_TRUE(watcher.known()) << c.what;
            EXPECT_EQ(watcher.width(), c.width) << c.what;
            EXPECT_EQ(watcher.height(), c.height) << c.what;
        }
    }
}

TEST(PictureSize, UnknownUntilTheFirstImageAndForFilesThatAreNoGif) {
    std::vector<uint8_t> bytes = GifBuilder().header().screen(64, 48, gifbuild::spreadTable(8)).bytes();
    PictureSizeWatcher watcher;
    watcher.take(bytes.data(), bytes.size());
    EXPECT_FALSE(watcher.known());
    const uint8_t junk[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 'x', 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0};
    watcher.restart();
    watcher.take(junk, sizeof junk);
    EXPECT_FALSE(watcher.known());
}

}  // namespace
