// The whole program on the emulated machine: messages, exit statuses, key waits, and the
// start-up mode set again before each message about a file and at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fstream>

#include "gif_builder.h"
#include "hostile_files.h"
#include "program_run.h"
#include "temp_folder.h"

using gifbuild::GifBuilder;
using gifbuild::Image;
using Lines = std::vector<std::string>;

namespace {

Image filled(uint16_t width, uint16_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i % 7);
    return image;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // 320x200 with 256 colours: mode 13h on every VGA.
        GifBuilder().header().screen(320, 200, gifbuild::spreadTable(8)).image(filled(320, 200)).trailer().save(path("a.gif"));
        GifBuilder().header().screen(100, 100, gifbuild::spreadTable(8)).image(filled(100, 100)).trailer().save(path("b.gif"));
        GifBuilder cut;
        cut.header().screen(320, 200, gifbuild::spreadTable(8)).image(filled(320, 200));
        std::vector<uint8_t> half(cut.bytes().begin(), cut.bytes().begin() + cut.bytes().size() / 2);
        GifBuilder().raw(half).save(path("cut.gif"));
        GifBuilder().raw({'n', 'o', 't', ' ', 'a', ' ', 'G', 'I', 'F', '!', 0, 0, 0, 0}).save(path("text.gif"));
        GifBuilder().header().screen(320, 200, gifbuild::spreadTable(8)).raw({0x2C, 1, 2}).save(path("early.gif"));
        GifBuilder().header().screen(320, 200, gifbuild::spreadTable(8)).trailer().save(path("empty.gif"));
    }
    std::string path(const std::string& name) { return folder.path(name); }
    // A plain VGA, so that a 320x200 picture gets mode 13h.
    ProgramRun run(const Lines& arguments, std::map<std::string, std::string> environment = {}) {
        environment.emplace("GIFVIEW_ADAPTER", "vga");
        return runProgram(arguments, environment, folder.root().string());
    }
    static Lines screenEvents(const ProgramRun& r) { return r.only({"setmode", "vesamode", "stderr", "wait"}); }

    TempFolder folder;
};

// The trace shows a line break as \n.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

struct Refusal {
    const char* name;
    Lines arguments;
    const char* adapter;
    std::string errors;
};

class ProgramRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(ProgramRefusal, WritesItsMessageWaitsForAKeyAndGivesStatus1) {
    const Refusal& c = GetParam();
    ProgramRun r = runProgram(c.arguments, {{"GIFVIEW_ADAPTER", c.adapter}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, c.errors);
    Lines expected;
    if (!c.errors.empty()) expected.push_back("stderr " + escaped(c.errors));
    expected.push_back("wait 1 03");
    EXPECT_EQ(r.only({"setmode", "vesamode", "stderr", "wait"}), expected);
}

INSTANTIATE_TEST_SUITE_P(
    FailureTable, ProgramRefusal,
    ::testing::Values(
        Refusal{"NoArguments", {}, "svga", "No GIF files specified"},
        Refusal{"UnknownOption", {"-x", "a.gif"}, "svga", "Unknown option - x\n"},
        Refusal{"QuestionMark", {"-?", "a.gif"}, "svga", ""},
        Refusal{"DoubleDash", {"--", "a.gif"}, "svga", "Unknown option - -\n"},
        Refusal{"OnlyOptions", {"-b"}, "svga", "No GIF files specified"},
        Refusal{"OnlyOptionsNoAdapter", {"-bev"}, "none", "VGA or 256K color EGA adapter required\n"},
        Refusal{"NoAdapter", {"a.gif"}, "none", "VGA or 256K color EGA adapter required\n"},
        Refusal{"Ega128k", {"a.gif"}, "ega128", "VGA or 256K color EGA adapter required\n"},
        Refusal{"EgaMonochrome", {"a.gif"}, "ega-mono", "VGA or 256K color EGA adapter required\n"},
        Refusal{"OptionCheckedBeforeAdapter", {"-x"}, "none", "Unknown option - x\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, ShowsEachFileUntilTheNamesRunOutThenSetsTheStartupModeAgain) {
    ProgramRun r = run({"a.gif", "b.gif"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(screenEvents(r), (Lines{"setmode 13", "wait 1 13", "setmode 13", "wait 2 13", "setmode 03"}));
}

TEST_F(Program, VesaModesAreSetThroughMode13hFirst) {
    // The S3 BIOS lists a 320x200 mode of its own, which wins the tie with mode 13h.
    ProgramRun r = run({"a.gif"}, {{"GIFVIEW_ADAPTER", "svga"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.only({"setmode", "vesamode"}), (Lines{"setmode 13", "vesamode 150", "setmode 03"}));
}

TEST_F(Program, MissingFileIsReportedOnTheStartupScreenAndAnyKeyGoesOn) {
    ProgramRun r = run({"a.gif", "missing.gif", "b.gif"}, {{"GIFVIEW_KEYS", "x,esc,y"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "Cannot open file missing.gif\n");
    EXPECT_EQ(screenEvents(r), (Lines{"setmode 13", "wait 1 13", "setmode 03", "stderr Cannot open file missing.gif\\n",
                                      "wait 2 03", "setmode 13", "wait 3 13", "setmode 03"}));
}

TEST_F(Program, InvalidFilesAreReportedAndEscapeThereDoesNotEndTheRun) {
    ProgramRun r = run({"text.gif", "early.gif", "a.gif"}, {{"GIFVIEW_KEYS", "esc,esc,esc"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "Invalid file text.gif\nInvalid file early.gif\n");
    EXPECT_EQ(screenEvents(r), (Lines{"setmode 03", "stderr Invalid file text.gif\\n", "wait 1 03",
                                      "setmode 03", "stderr Invalid file early.gif\\n", "wait 2 03",
                                      "setmode 13", "wait 3 13", "setmode 03"}));
}

TEST_F(Program, FileCutOffAfterDrawingKeepsItsPictureAndEscapeEndsTheRun) {
    ProgramRun r = run({"cut.gif", "a.gif"}, {{"GIFVIEW_KEYS", "esc"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(screenEvents(r), (Lines{"setmode 13", "wait 1 13", "setmode 03"}));
}

TEST_F(Program, FileWithoutImagesIsNoErrorAndLeavesTheScreenAlone) {
    ProgramRun r = run({"empty.gif"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(screenEvents(r), (Lines{"wait 1 03", "setmode 03"}));
}

TEST_F(Program, EscapeAfterAPictureSkipsTheRemainingNames) {
    ProgramRun r = run({"a.gif", "b.gif", "missing.gif"}, {{"GIFVIEW_KEYS", "esc"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(screenEvents(r), (Lines{"setmode 13", "wait 1 13", "setmode 03"}));
}

TEST_F(Program, ExtendedKeysNeverEndTheRun) {
    for (const char* key : {"up", "down", "left", "right", "home", "end", "pgup", "pgdn", "ins", "del", "f1", "f10"}) {
        ProgramRun r = run({"a.gif", "b.gif"}, {{"GIFVIEW_KEYS", std::string(key) + ",esc"}});
        EXPECT_EQ(r.only({"wait"}).size(), 2u) << key;
    }
    ProgramRun r = run({"a.gif", "b.gif"}, {{"GIFVIEW_KEYS", "up,esc"}});
    EXPECT_EQ(r.only({"key"}), (Lines{"key 0", "key 72", "key 27"}));
}

TEST_F(Program, LoneDashEndsTheOptionsAndLaterOptionsAreFileNames) {
    ProgramRun dash = run({"-", "a.gif"});
    EXPECT_EQ(dash.status, 0);
    EXPECT_EQ(screenEvents(dash), (Lines{"setmode 13", "wait 1 13", "setmode 03"}));

    ProgramRun late = run({"a.gif", "-b"});
    EXPECT_EQ(late.status, 0);
    EXPECT_EQ(late.errors, "Cannot open file -b\n");
}

// A directory exists but is no picture; a device (here a terminal nobody types into) would
// be read for ever. Both are reported at once as invalid, and the run goes on.
TEST_F(Program, DirectoriesAndDevicesAreInvalidFilesReportedWithoutReading) {
    std::filesystem::create_directory(path("folder.gif"));
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string terminal = ptsname(master);
    // Should the program wait on the terminal after all, a line typed into it ends the wait.
    std::atomic<bool> done{false}, typed{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (done) return;
        typed = true;
        (void)!write(master, "not a picture\n\x04", 16);
    });
    ProgramRun r = run({"folder.gif", terminal, "/dev/null", "a.gif"}, {{"GIFVIEW_KEYS", "esc,esc,esc,esc"}});
    done = true;
    watchdog.join();
    close(master);
    EXPECT_FALSE(typed) << "the program read the terminal as a file";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "Invalid file folder.gif\nInvalid file " + terminal + "\nInvalid file /dev/null\n");
    EXPECT_EQ(r.only({"wait"}).size(), 4u);
}

// Names reach the error stream with their control characters as visible escapes, so that a
// name cannot retitle or recolour the terminal; the text screen keeps them as they are.
TEST_F(Program, ControlCharactersInNamesAreWrittenAsEscapes) {
    std::string hostile = "\x1b]2;PWNED\x07x\x9b" "31m\xc2\x9b" "1J.gif";
    std::string invalid = "caf\xc3\xa9\x1b[2J.gif";
    GifBuilder().raw({'n', 'o', 't', ' ', 'a', ' ', 'G', 'I', 'F', '!', 0, 0, 0, 0}).save(path(invalid));
    ProgramRun r = run({hostile, invalid});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "Cannot open file \\x1b]2;PWNED\\x07x\\x9b31m\\xc2\\x9b1J.gif\n"
                        "Invalid file caf\xc3\xa9\\x1b[2J.gif\n");
    EXPECT_EQ(r.only({"stderr"}), (Lines{"stderr Cannot open file " + hostile + "\\n", "stderr Invalid file " + invalid + "\\n"}));
}

// A right-to-left override would show "photo\u202Efig.exe" as "photoexe.gif"; a byte of no
// valid UTF-8 sequence is escaped too. A long name goes out whole, its characters uncut.
TEST_F(Program, BidirectionalControlsAndInvalidUtf8InNamesAreWrittenAsEscapes) {
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "\xc3\xa9";
    longName += ".gif";
    ProgramRun r = run({"photo\xe2\x80\xae" "fig.exe", "caf\xe9.gif", longName});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "Cannot open file photo\\xe2\\x80\\xaefig.exe\nCannot open file caf\\xe9.gif\n"
                        "Cannot open file " + longName + "\n");
}

// The shell expands the patterns on Linux: a name with '*' or '?' is a name like any other.
TEST_F(Program, WildcardsAreNamesAsTheShellLeftThem) {
    ProgramRun r = run({"?.gif", "*.gif"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "Cannot open file ?.gif\nCannot open file *.gif\n");
}

// With no desktop and no terminal, and no display asked for, the run says that it shows
// nothing; asked for, it runs quietly.
TEST_F(Program, NoDesktopAndNoTerminalIsSaid) {
    const std::string notice = "gifview: no desktop and no terminal to show the pictures on "
                               "(GIFVIEW_DISPLAY=none runs without them)\n";
    std::map<std::string, std::string> alone{{"GIFVIEW_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    ProgramRun r = run({"a.gif", "missing.gif"}, alone);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, notice + "Cannot open file missing.gif\n");
    alone["GIFVIEW_SNAPSHOTS"] = folder.root().string();
    EXPECT_EQ(run({"a.gif"}, alone).errors, "");
    EXPECT_EQ(run({"a.gif"}).errors, "");
}

// The Linux program takes as many names as the system passes: counts that a 16-bit number
// would turn negative or wrap to a few are all shown, the last name too.
TEST_F(Program, AnyNumberOfNamesIsShown) {
    // count is argc: the program's path and count - 1 names.
    for (size_t count : {32767u, 32768u, 65539u}) {
        Lines arguments(count - 2, "missing.gif");
        arguments.push_back("a.gif");
        ProgramRun r = run(arguments);
        EXPECT_EQ(r.status, 0) << count;
        size_t messages = 0;
        for (size_t at = 0; (at = r.errors.find("Cannot open file missing.gif\n", at)) != std::string::npos; ++at) ++messages;
        EXPECT_EQ(messages, count - 2) << count;
        EXPECT_EQ(r.only({"wait"}).size(), count - 1) << count;
        EXPECT_EQ(r.only({"setmode 13"}).size(), 1u) << count;
    }
}

TEST_F(Program, EveryFileFailingStillGivesStatus0) {
    ProgramRun r = run({"missing.gif", "text.gif"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "Cannot open file missing.gif\nInvalid file text.gif\n");
}

TEST(ProgramSettings, BadValuesOfTheMachineSettingsAreOneLineAndStatus2) {
    TempFolder folder;
    std::string large = folder.path("large.profile");
    std::ofstream(large) << "adapter vga\n" << std::string(1024 * 1024, '#') << "\n";
    std::string tooSmall = folder.path("small-card.profile");
    std::ofstream(tooSmall) << "adapter vga\nmemory 256\nvesa 004F\nmodes 105\nmode 105\nresolution 1024 768\n";
    struct Bad {
        std::string name, value, reason;
    };
    for (const Bad& bad : std::vector<Bad>{
             {"GIFVIEW_KEYS", "nosuchkey", ""},
             {"GIFVIEW_KEYS", "a,,b", ""},
             {"GIFVIEW_KEYS", "a,\x1b]2;PWNED\x07", "'\\x1b]2;PWNED\\x07'"},
             {"GIFVIEW_ADAPTER", "/no/such/profile", ""},
             {"GIFVIEW_ADAPTER", "/dev/zero", "is not a regular file"},
             {"GIFVIEW_ADAPTER", folder.root().string(), "is not a regular file"},
             {"GIFVIEW_ADAPTER", large, "larger than 1 MiB"},
             {"GIFVIEW_ADAPTER", tooSmall, "mode 105 needs 768 KB, more than the card's 256 KB"},
             {"GIFVIEW_DISPLAY", "hologram", ""}}) {
        ProgramRun r = runProgram({"a.gif"}, {{bad.name, bad.value}});
        EXPECT_EQ(r.status, 2) << bad.name << "=" << bad.value;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
        EXPECT_NE(r.errors.find(bad.name), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find(bad.reason), std::string::npos) << r.errors;
    }
}

}  // namespace

// ---- Hostile and broken files through the whole program ------------------------------------

namespace {

// The screen each hostile file leaves: mode sets, messages and key waits; "MSG" stands for
// the file's message.
const std::map<std::string, Lines>& hostileOutcomes() {
    static const Lines mode13{"setmode 13", "wait 1 13", "setmode 03"};
    static const Lines mode12{"setmode 12", "wait 1 12", "setmode 03"};
    static const Lines invalid{"setmode 03", "MSG", "wait 1 03", "setmode 03"};
    static const std::map<std::string, Lines> outcomes = {
        {"ZeroWidthImageThenAPicture", mode13},
        {"OnlyAnImageOfNoPixelsOnAnEmptyScreen", mode13},
        {"LzwCodeSizeAbove8", invalid},
        {"NoImageAtAll", {"wait 1 03", "setmode 03"}},
        {"ExtensionWithoutSubBlocks", mode13},
        {"SignatureGif00z", mode13},
        {"CutInsideTheScreenDescriptor", invalid},
        {"LzwCodesBeyondTheTable", mode13},
        {"FullCodeTableWithoutClearCode", mode13},
        // The picture is larger than every mode: the largest is set, and the file breaks off.
        {"Image65535x65535InATinyFile", mode12},
        {"ImageAtColumn40000", mode12},
        {"ScreenOf1x1WithA2000x1500Image", mode12},
        {"BackgroundIndexBeyondTheTable", mode13},
        {"FiveThousandExtensionBlocks", mode13},
        {"NoEndRecord", mode13},
    };
    return outcomes;
}

class ProgramHostile : public ::testing::TestWithParam<gifbuild::HostileFile> {};

TEST_P(ProgramHostile, EndsByItselfWithTheOutcomeAUserExpectsAndTheStartupModeLast) {
    const gifbuild::HostileFile& c = GetParam();
    auto outcome = hostileOutcomes().find(c.name);
    ASSERT_NE(outcome, hostileOutcomes().end()) << "no expected outcome for the hostile file " << c.name;
    const Lines& screen = outcome->second;
    TempFolder folder;
    GifBuilder().raw(c.bytes).save(folder.path("f.gif"));
    ProgramRun r = runProgram({"f.gif"}, {{"GIFVIEW_ADAPTER", "vga"}, {"GIFVIEW_KEYS", "esc"}}, folder.root().string());
    EXPECT_EQ(r.status, 0);
    Lines expected;
    for (const std::string& line : screen) expected.push_back(line == "MSG" ? "stderr Invalid file f.gif\\n" : line);
    EXPECT_EQ(r.only({"setmode", "vesamode", "stderr", "wait"}), expected);
    EXPECT_EQ(r.errors, std::find(screen.begin(), screen.end(), "MSG") != screen.end() ? "Invalid file f.gif\n" : "");
}

INSTANTIATE_TEST_SUITE_P(HostileTable, ProgramHostile, ::testing::ValuesIn(gifbuild::hostileFiles()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
