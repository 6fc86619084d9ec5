// Key waits, the settings read from the environment, snapshots and the event trace.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model_helpers.h"
#include "platform/host/host_settings.h"
#include "platform/host/monitor/key_script.h"

namespace {

TEST(KeyList, NamesAndCharactersGivePcCodes) {
    std::vector<KeyStroke> keys;
    std::string error;
    ASSERT_TRUE(parseKeyList("a,Z,esc,enter,space,tab,backspace,up,down,left,right,home,end,"
                             "pgup,pgdn,ins,del,f1,f10,ESC",
                             keys, error))
        << error;
    const KeyStroke expected[] = {{'a', 0}, {'Z', 0}, {27, 0}, {13, 0}, {32, 0}, {9, 0}, {8, 0},
                                  {0, 72},  {0, 80},  {0, 75}, {0, 77}, {0, 71}, {0, 79}, {0, 73},
                                  {0, 81},  {0, 82},  {0, 83}, {0, 59}, {0, 68}, {27, 0}};
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].code, expected[i].code) << i;
        EXPECT_EQ(keys[i].scanCode, expected[i].scanCode) << i;
    }
    EXPECT_TRUE(parseKeyList("", keys, error));
    EXPECT_TRUE(keys.empty());
}

TEST(KeyList, BadNamesAreRefused) {
    for (const char* bad : {"ab", "a,,b", "f11", ",", "escape", "a,"}) {
        std::vector<KeyStroke> keys;
        std::string error;
        EXPECT_FALSE(parseKeyList(bad, keys, error)) << bad;
        EXPECT_NE(error.find("is not a key"), std::string::npos);
    }
}

TEST(KeyWaits, ExtendedKeysComeAsZeroThenTheScanCode) {
    AdapterModel::reset("vga");
    ASSERT_TRUE(AdapterModel::setKeys("x,up,esc"));
    EXPECT_EQ(platformReadKey(), 'x');
    EXPECT_EQ(platformKeyWaiting(), 0);
    EXPECT_EQ(platformReadKey(), 0);
    EXPECT_NE(platformKeyWaiting(), 0);
    EXPECT_EQ(platformReadKey(), 72);
    EXPECT_EQ(platformKeyWaiting(), 0);
    EXPECT_EQ(platformReadKey(), 27);
    // Used up: every further wait answers Enter at once.
    EXPECT_EQ(platformReadKey(), 13);
    EXPECT_EQ(platformReadKey(), 13);
    EXPECT_FALSE(AdapterModel::setKeys("nokey"));
}

std::map<std::string, std::string> environment;

const char* fakeEnvironment(const char* name) {
    auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

TEST(Settings, DefaultsWithoutAnyVariable) {
    environment.clear();
    HostSettings settings;
    std::string error;
    ASSERT_TRUE(readSettings(fakeEnvironment, settings, error)) << error;
    EXPECT_EQ(settings.profile.name, "svga");
    EXPECT_TRUE(settings.keys.empty());
    EXPECT_STREQ(settings.display->name, "none");
}

TEST(Settings, BadValuesNameTheirVariable) {
    const struct { const char* name; const char* value; const char* message; } bad[] = {
        {"GIFVIEW_ADAPTER", "/nonexistent/profile", "GIFVIEW_ADAPTER: '/nonexistent/profile' is neither"},
        {"GIFVIEW_KEYS", "up,sideways", "GIFVIEW_KEYS: 'sideways' is not a key"},
        {"GIFVIEW_DISPLAY", "window", "GIFVIEW_DISPLAY: 'window' is not available"},
        {"GIFVIEW_DISPLAY", "terminal", "GIFVIEW_DISPLAY: 'terminal' is not available"},
        {"GIFVIEW_DISPLAY", "hologram", "GIFVIEW_DISPLAY: 'hologram' is not a display"},
        {"GIFVIEW_TERMINAL", "sepia",
         "GIFVIEW_TERMINAL: 'sepia' is not a terminal kind (sixel, kitty, truecolor, 256, 16, ascii)"},
        {"GIFVIEW_TERMINAL", "Sixel", "GIFVIEW_TERMINAL: 'Sixel' is not a terminal kind"},
        {"GIFVIEW_SNAPSHOTS", "/nonexistent/dir", "GIFVIEW_SNAPSHOTS: '/nonexistent/dir' is not a directory"},
        {"GIFVIEW_TRACE", "/nonexistent/dir/trace", "GIFVIEW_TRACE: cannot append"},
    };
    for (const auto& b : bad) {
        environment = {{b.name, b.value}};
        HostSettings settings;
        std::string error;
        EXPECT_FALSE(readSettings(fakeEnvironment, settings, error)) << b.name;
        EXPECT_NE(error.find(b.message), std::string::npos) << "got: " << error;
    }
}

TEST(Settings, AProfileFileByPath) {
    std::string pattern = ::testing::TempDir() + "gifview_profile_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* path = buffer.data();
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char text[] = "adapter vga\nvesa 004F\nmodes 101\nbogus line\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(fd);
    environment = {{"GIFVIEW_ADAPTER", path}};
    HostSettings settings;
    std::string error;
    EXPECT_FALSE(readSettings(fakeEnvironment, settings, error));
    EXPECT_EQ(error, std::string("GIFVIEW_ADAPTER: ") + path + ": line 4: unknown statement 'bogus'");
    unlink(path);
}

std::string temporaryDirectory() {
    std::string pattern = ::testing::TempDir() + "gifview_model_XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    return mkdtemp(path.data());
}

std::string readAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Trace, OneLinePerEventInTheTeamsFormat) {
    std::string directory = temporaryDirectory();
    std::string path = directory + "/trace.txt";
    AdapterModel::reset("svga");
    AdapterModel::setKeys("q,f1");
    AdapterModel::traceTo(path);
    platformReadKey();
    biosSetVideoMode(0x13);
    vesaSetMode(0x101);
    farCallWindowFunction(s3WindowFunction, 0, 2);
    farCallWindowFunction(s3WindowFunction, 1, 2);
    const uint8_t registers[17] = {};
    biosSetPaletteRegisters(registers);
    const uint8_t colours[768] = {};
    biosSetDacBlock(colours);
    platformReadKey();
    platformReadKey();
    platformWriteError("Cannot open file x\n", 19);
    AdapterModel::traceTo("");
    EXPECT_EQ(readAll(path),
              "wait 1 03\n"
              "key 113\n"
              "setmode 13\n"
              "vesamode 101\n"
              "window 0 2\n"
              "palette-registers\n"
              "dac\n"
              "wait 2 101\n"
              "key 0\n"
              "key 59\n"
              "stderr Cannot open file x\\n\n");
    unlink(path.c_str());
    rmdir(directory.c_str());
}

TEST(Snapshots, EveryKeyWaitInAGraphicsModeWritesItsOrdinal) {
    std::string directory = temporaryDirectory();
    AdapterModel::reset("vga");
    AdapterModel::snapshotsTo(directory);
    platformReadKey();  // text mode: counted, nothing written
    biosSetVideoMode(0x13);
    platformReadKey();
    AdapterModel::snapshotsTo("");
    struct stat info;
    EXPECT_NE(stat((directory + "/0001.png").c_str(), &info), 0);
    ASSERT_EQ(stat((directory + "/0002.png").c_str(), &info), 0);
    std::string png = readAll(directory + "/0002.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // IHDR: width, height, bit depth 8, colour type 2 (RGB).
    auto word = [&](size_t at) {
        return (uint8_t(png[at]) << 24) | (uint8_t(png[at + 1]) << 16) | (uint8_t(png[at + 2]) << 8) | uint8_t(png[at + 3]);
    };
    EXPECT_EQ(word(16), 320);
    EXPECT_EQ(word(20), 200);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2);
    unlink((directory + "/0002.png").c_str());
    rmdir(directory.c_str());
}

}  // namespace
