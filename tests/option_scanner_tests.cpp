// The option scanner over a table of command lines and option strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/option_scanner.h"
#include "stderr_capture.h"

namespace {

struct Step {
    int result;
    std::string argument;  // "<null>" when no argument is expected
};

struct ScanCase {
    const char* name;
    const char* optionString;
    std::vector<std::string> arguments;  // without argv[0]
    std::vector<Step> steps;             // the results before the final -1
    int indexAtEnd;
    std::string messages;
};

const std::string none = "<null>";

std::vector<ScanCase> cases() {
    return {
        {"separate", "bev?", {"-b", "-e", "-v", "a.gif"}, {{'b', none}, {'e', none}, {'v', none}}, 4, ""},
        {"clustered", "bev?", {"-bev", "a.gif"}, {{'b', none}, {'e', none}, {'v', none}}, 2, ""},
        {"question mark is a letter", "bev?", {"-?"}, {{'?', none}}, 2, ""},
        {"unknown letter", "bev?", {"-x"}, {{'?', none}}, 2, "Unknown option - x\n"},
        {"double dash is a letter", "bev?", {"--", "a.gif"}, {{'?', none}}, 2, "Unknown option - -\n"},
        {"cluster goes on after an error", "bev?", {"-xb"}, {{'?', none}, {'b', none}}, 2, "Unknown option - x\n"},
        {"lone dash ends and is consumed", "bev?", {"-", "-b"}, {}, 2, ""},
        {"file name ends the scan", "bev?", {"a.gif", "-b"}, {}, 1, ""},
        {"empty argument ends the scan", "bev?", {"", "-b"}, {}, 1, ""},
        {"no arguments", "bev?", {}, {}, 1, ""},
        {"argument in the same word", "o:b", {"-ofile", "x"}, {{'o', "file"}}, 2, ""},
        {"argument in the next word", "o:b", {"-o", "file", "x"}, {{'o', "file"}}, 3, ""},
        {"argument after a cluster", "o:b", {"-bo", "file"}, {{'b', none}, {'o', "file"}}, 3, ""},
        {"missing argument at the end", "o:b", {"-o"}, {{'o', ""}}, 2, ""},
        {"numeric option", "a#", {"-12"}, {{'#', "12"}}, 2, ""},
        {"letter then numeric", "a#", {"-a12"}, {{'a', none}, {'#', "12"}}, 2, ""},
        {"numeric takes the rest", "a#", {"-1x", "-a"}, {{'#', "1x"}, {'a', none}}, 3, ""},
        {"numeric never takes the next word", "a#", {"-a", "7"}, {{'a', none}}, 2, ""},
        {"hash is never a letter", "a#", {"-#"}, {{'?', none}}, 2, "Unknown option - #\n"},
        {"colon is never a letter", "o:", {"-:"}, {{'?', none}}, 2, "Unknown option - :\n"},
        {"digit without hash", "bev?", {"-1"}, {{'?', none}}, 2, "Unknown option - 1\n"},
        {"digit in the string is a letter", "1#", {"-12"}, {{'1', none}, {'#', "2"}}, 2, ""},
        {"top bit set is no digit", "a#", {"-\xb2"}, {{'?', none}}, 2, "Unknown option - \\xb2\n"},
    };
}

class ScanOption : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanOption, GivesLettersArgumentsAndIndex) {
    const ScanCase& c = GetParam();
    std::vector<std::string> words{"gifview"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ArgumentCount argc = static_cast<ArgumentCount>(words.size());

    optionIndex = 0;
    StderrCapture capture;
    for (const Step& step : c.steps) {
        ASSERT_EQ(scanOption(argc, argv.data(), c.optionString), step.result);
        if (step.argument == none) {
            EXPECT_EQ(optionArgument, nullptr);
        } else {
            ASSERT_NE(optionArgument, nullptr);
            EXPECT_EQ(std::string(optionArgument), step.argument);
        }
    }
    EXPECT_EQ(scanOption(argc, argv.data(), c.optionString), -1);
    EXPECT_EQ(optionArgument, nullptr);
    EXPECT_EQ(optionIndex, c.indexAtEnd);
    EXPECT_EQ(capture.text(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Table, ScanOption, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(ScanOptionState, CallAfterTheEndGivesTheEndAgain) {
    char program[] = "gifview", b[] = "-b", file[] = "a.gif";
    char* argv[] = {program, b, file, nullptr};
    optionIndex = 0;
    EXPECT_EQ(scanOption(3, argv, "bev?"), 'b');
    EXPECT_EQ(scanOption(3, argv, "bev?"), -1);
    EXPECT_EQ(scanOption(3, argv, "bev?"), -1);
    EXPECT_EQ(optionIndex, 2);
}

TEST(ScanOptionState, ScanAfterLoneDashSeesTheNextArgument) {
    char program[] = "gifview", dash[] = "-", b[] = "-b";
    char* argv[] = {program, dash, b, nullptr};
    optionIndex = 0;
    EXPECT_EQ(scanOption(3, argv, "bev?"), -1);
    EXPECT_EQ(scanOption(3, argv, "bev?"), 'b');
}

TEST(ScanOptionState, ResettingTheIndexStartsOver) {
    char program[] = "gifview", bv[] = "-bv";
    char* argv[] = {program, bv, nullptr};
    optionIndex = 0;
    EXPECT_EQ(scanOption(2, argv, "bev?"), 'b');
    optionIndex = 0;
    EXPECT_EQ(scanOption(2, argv, "bev?"), 'b');
    EXPECT_EQ(scanOption(2, argv, "bev?"), 'v');
}

}  // namespace
