// The terminal's input in pieces at any pace: answers and control strings recognised whole or
// dropped whole, never keys; keys as typed; only a lone ESC decided by a pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/monitor/terminal_abilities.h"
#include "platform/host/monitor/terminal_reader.h"

namespace {

// One piece of input: its bytes, arriving afterMs after the piece before.
struct Piece {
    int afterMs;
    const char* bytes;
};

struct Outcome {
    std::vector<KeyStroke> keys;
    TerminalAnswers answers;
    size_t mostHeld = 0;
};

// Feeds the pieces as a display would: each piece at its time, the keys taken as they are
// decided in between, then a long quiet time at the end, which decides what is left.
Outcome feed(const std::vector<Piece>& pieces, bool answersAwaited, int quietAfterMs = 5000) {
    TerminalReader reader;
    Outcome out;
    uint64_t now = 1000;
    if (answersAwaited) reader.awaitAnswers(now);
    auto drain = [&](uint64_t until) {
        KeyStroke key{};
        while (true) {
            while (reader.nextKey(key, now)) out.keys.push_back(key);
            int wait = reader.msUntilDecided(now);
            if (wait < 0 || now + static_cast<uint64_t>(wait) > until) break;
            now += static_cast<uint64_t>(wait);
        }
        now = until;
    };
    for (const Piece& piece : pieces) {
        drain(now + static_cast<uint64_t>(piece.afterMs));
        std::string bytes = piece.bytes;
        reader.add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
        if (reader.heldBytes() > out.mostHeld) out.mostHeld = reader.heldBytes();
    }
    drain(now + static_cast<uint64_t>(quietAfterMs));
    out.answers = reader.answers();
    return out;
}

std::string keysText(const std::vector<KeyStroke>& keys) {
    std::string text;
    for (const KeyStroke& k : keys) {
        text += k.code != 0 ? std::to_string(k.code) : "0:" + std::to_string(k.scanCode);
        text += ' ';
    }
    return text;
}

constexpr const char* escape = "27 ";

TEST(TerminalReader, AnswersInPiecesAreNeverKeys) {
    const struct {
        const char* name;
        std::vector<Piece> pieces;
        bool awaited;
        const char* keys;
        bool answered, sixel;
    } cases[] = {
        {"the device attributes late, 60 ms apart", {{0, "\x1b[?6"}, {60, "2;"}, {60, "4c"}}, true, "", true, true},
        {"cut right after ESC, while awaited", {{0, "\x1b"}, {300, "[?62;4c"}}, true, "", true, true},
        {"cut after ESC [, not awaited", {{0, "\x1b["}, {900, "?62;1c"}}, false, "", true, false},
        {"the kitty answer in three pieces", {{0, "\x1b_Gi=3"}, {100, "1;OK\x1b"}, {100, "\\"}}, true, "", false, false},
        {"a DCS string", {{0, "\x1bP1$r0m\x1b\\"}}, false, "", false, false},
        {"an OSC string ended by BEL", {{0, "\x1b]11;rgb:0000/0000/0000\x07"}}, false, "", false, false},
        {"an OSC string ended by ST, in pieces", {{0, "\x1b]10;rgb:ff"}, {200, "ff/ffff/ffff\x1b\\"}}, false, "",
         false, false},
        {"a kitty answer never ended", {{0, "\x1b_Gi=31;OK"}}, true, "", false, false},
        {"a string terminator alone, after a string dropped", {{0, "\x1b\\"}}, false, "", false, false},
        {"keys around an answer stay keys", {{0, "a\x1b[6;16;8tb"}, {50, "\x1b[?6c\r"}}, true, "97 98 13 ", true,
         false},
        {"a string cancelled by CAN, then a key", {{0, "\x1bP1;2"}, {10, "\x18x"}}, false, "120 ", false, false},
        {"Ctrl+C ends an open string and counts", {{0, "\x1b_Gi=31;OK"}, {500, "\x03"}}, false, "3 ", false, false},
    };
    for (const auto& c : cases) {
        Outcome out = feed(c.pieces, c.awaited);
        EXPECT_EQ(keysText(out.keys), c.keys) << c.name;
        EXPECT_EQ(out.answers.answered, c.answered) << c.name;
        EXPECT_EQ(out.answers.sixel, c.sixel) << c.name;
    }
    EXPECT_TRUE(feed({{0, "\x1b_Gi=3"}, {100, "1;OK\x1b"}, {100, "\\"}}, true).answers.kitty);
    TerminalAnswers cell = feed({{0, "\x1b[6;2"}, {80, "0;10t"}}, false).answers;
    EXPECT_EQ(cell.cellWidth, 10);
    EXPECT_EQ(cell.cellHeight, 20);
}

TEST(TerminalReader, KeysAsTyped) {
    const struct {
        const char* name;
        std::vector<Piece> pieces;
        const char* keys;
    } cases[] = {
        {"a lone ESC, after a pause", {{0, "\x1b"}}, escape},
        {"Escape pressed twice", {{0, "\x1b"}, {100, "\x1b"}}, "27 27 "},
        {"ESC and a letter at once: Escape, then the letter", {{0, "\x1bx"}}, "27 120 "},
        {"a cursor key in pieces", {{0, "\x1b["}, {20, "A"}}, "0:72 "},
        {"a function key cut after ESC, within the pause", {{0, "\x1b"}, {20, "[15~"}}, "0:63 "},
        {"a character cut in two", {{0, "\xc3"}, {10, "\xa9"}}, "130 "},
        {"a character cut off for good is dropped", {{0, "\xc3"}, {200, "x"}}, "120 "},
        {"ESC O cut off is dropped", {{0, "\x1bO"}, {200, "y"}}, "121 "},
        {"Escape ends an open string, and counts", {{0, "\x1b]0;title"}, {300, "\x1b"}}, escape},
        {"Escape after a string: Escape", {{0, "\x1b]0;t\x07"}, {10, "\x1b"}}, escape},
        {"the Linux console's F1", {{0, "\x1b[[A"}}, "0:59 "},
        {"a broken sequence: the stray byte counts", {{0, "\x1b[1\x7fq"}}, "8 113 "},
    };
    for (const auto& c : cases) EXPECT_EQ(keysText(feed(c.pieces, false).keys), c.keys) << c.name;
}

TEST(TerminalReader, ALoneEscapeWaitsLongerWhileTheAnswerIsAwaited) {
    TerminalReader reader;
    const uint8_t esc = 0x1b;
    reader.awaitAnswers(0);
    reader.add(&esc, 1, 10);
    KeyStroke key{};
    EXPECT_EQ(reader.msUntilDecided(10), TerminalReader::answerPauseMs);
    EXPECT_FALSE(reader.nextKey(key, 10 + TerminalReader::sequencePauseMs));
    EXPECT_TRUE(reader.nextKey(key, 10 + TerminalReader::answerPauseMs));
    EXPECT_EQ(key.code, 27);
    // Once the answer has come, or after the longest wait for it, a pause is short again.
    reader.add(&esc, 1, TerminalReader::answerAwaitedMs + 1);
    EXPECT_EQ(reader.msUntilDecided(TerminalReader::answerAwaitedMs + 1), TerminalReader::sequencePauseMs);
}

TEST(TerminalReader, SequencesTooLongToBeAnswersAreDroppedUnkept) {
    std::string longString = "\x1bP" + std::string(20000, 'q');
    std::string longStringCut = longString + "\x1b";
    std::string longSequence = "\x1b[" + std::string(20000, '1');
    const struct {
        const char* name;
        std::vector<Piece> pieces;
        const char* keys;
    } cases[] = {
        {"a long DCS string, then a key", {{0, longString.c_str()}, {10, "\x1b\\z"}}, "122 "},
        {"a long DCS string cut at its ESC", {{0, longStringCut.c_str()}, {10, "\\z"}}, "122 "},
        {"a long DCS string, then ESC and a letter", {{0, longString.c_str()}, {10, "\x1bx"}}, "27 120 "},
        {"a long control sequence, its final byte, a key", {{0, longSequence.c_str()}, {10, "1;2Ab"}}, "98 "},
    };
    for (const auto& c : cases) {
        Outcome out = feed(c.pieces, false);
        EXPECT_EQ(keysText(out.keys), c.keys) << c.name;
        EXPECT_LE(out.mostHeld, TerminalReader::longestSequence) << c.name;
    }
}

TEST(TerminalReader, KeysBeyondWhatIsKeptAreLost) {
    std::string many(1000, 'k');
    EXPECT_EQ(feed({{0, many.c_str()}}, false).keys.size(), TerminalReader::keysKept);
}

TEST(TerminalCellSize, OnlyWhatFitsTheLargestScreen) {
    const struct {
        int width, height, columns, rows;
        bool plausible;
    } cases[] = {
        {8, 16, 80, 24, true},     {10, 20, 240, 67, true},  {96, 180, 80, 24, true},
        {99999, 99999, 80, 24, false}, {100, 200, 80, 24, false}, {0, 16, 80, 24, false},
        {8, 0, 80, 24, false},     {8, 16, 0, 24, false},    {32, 32, 240, 240, false},
        {8, 16, 960, 270, true},   {8, 16, 961, 270, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plausibleCellSize(c.width, c.height, c.columns, c.rows), c.plausible)
            << c.width << "x" << c.height << " in " << c.columns << "x" << c.rows;
    }
}

}  // namespace
