// One fuzz input as what a terminal sends, in pieces at a pace of the input's choosing,
// through the reader the terminal display and the key waits use. Rules checked:
// - it never holds more than its longest sequence, nor keeps more keys than it may;
// - every key is a PC key: a character code, or 0 and a scan code of an extended key;
// - after whatever came before, the query's answer and a control string, coming in two
//   pieces, are never keys, and leave the reader as they found it.
//
//   input: pieces of [pace][length][length bytes]; pace bits 0-5: the gap before the piece
//   in units of 16 ms; bit 6: the query is sent before the piece; bit 7: keys are taken
//   before the piece. After the pieces, the last byte read as a pace cuts the answers.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/host/monitor/pc_keys.h"
#include "platform/host/monitor/terminal_reader.h"

namespace {

const uint8_t extendedScanCodes[] = {PcScan::ctrl2, PcScan::home, PcScan::up, PcScan::pageUp, PcScan::left, PcScan::right,
                                     PcScan::end, PcScan::down, PcScan::pageDown, PcScan::insert, PcScan::del};

[[noreturn]] void fail(const std::string& what) {
    std::string report = "terminal input fuzz target: " + what + "\n";
    ssize_t ignored = write(2, report.data(), report.size());
    (void)ignored;
    abort();
}

bool pcKey(const KeyStroke& key) {
    if (key.code != 0) return key.scanCode == 0;
    if (key.scanCode >= PcScan::f1 && key.scanCode < PcScan::f1 + 10) return true;
    for (uint8_t scanCode : extendedScanCodes) {
        if (key.scanCode == scanCode) return true;
    }
    return false;
}

struct Run {
    TerminalReader reader;
    uint64_t now = 1000;
    size_t keys = 0;

    void takeKeys() {
        KeyStroke key{};
        while (reader.nextKey(key, now)) {
            if (!pcKey(key)) fail("key " + std::to_string(key.code) + ":" + std::to_string(key.scanCode));
            ++keys;
        }
    }
    // Time goes by as a display waits: up to each decision by a pause, keys taken at each.
    void pass(uint64_t ms) {
        uint64_t until = now + ms;
        while (true) {
            takeKeys();
            int wait = reader.msUntilDecided(now);
            if (wait < 0 || now + static_cast<uint64_t>(wait) > until) break;
            now += static_cast<uint64_t>(wait) + (wait == 0 ? 1 : 0);
        }
        now = until;
    }
    void add(const std::string& bytes) {
        reader.add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), now);
        if (reader.heldBytes() > TerminalReader::longestSequence) {
            fail("holds " + std::to_string(reader.heldBytes()) + " bytes");
        }
    }
};

// A sequence in two pieces, cut at `cut`: the gap within a pause where the first piece ends
// in ESC, which a pause would make the Escape key.
void addInTwo(Run& run, const std::string& sequence, uint8_t cut) {
    size_t at = 1 + cut % (sequence.size() - 1);
    run.add(sequence.substr(0, at));
    run.pass(sequence[at - 1] == 0x1B ? TerminalReader::sequencePauseMs / 2 : 16u * (cut % 40));
    run.add(sequence.substr(at));
}

void checkWholeAnswers(Run& run, uint8_t cut) {
    // Only from a settled reader: what came before may still be a sequence under way.
    run.pass(TerminalReader::answerAwaitedMs + TerminalReader::answerPauseMs);
    if (!run.reader.idle()) return;
    size_t before = run.keys;
    addInTwo(run, "\x1b]11;rgb:0000/0000/0000\x1b\\", cut);
    addInTwo(run, "\x1b_Gi=31;OK\x1b\\", static_cast<uint8_t>(cut * 7));
    addInTwo(run, "\x1b[6;16;8t", static_cast<uint8_t>(cut * 3));
    addInTwo(run, "\x1b[?62;4c", static_cast<uint8_t>(cut * 5));
    run.pass(TerminalReader::answerPauseMs + 1);
    if (run.keys != before) fail("an answer or a string gave " + std::to_string(run.keys - before) + " keys");
    if (!run.reader.idle()) fail("an answer left the reader under way");
    const TerminalAnswers& answers = run.reader.answers();
    if (!answers.answered || !answers.sixel || !answers.kitty || answers.cellWidth != 8 || answers.cellHeight != 16) {
        fail("an answer in two pieces was not taken whole");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run run;
    size_t at = 0;
    uint8_t pace = 0;
    while (at + 2 <= size) {
        pace = data[at];
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        if (pace & 0x80) run.takeKeys();
        run.pass(16u * (pace & 0x3F));
        if (pace & 0x40) run.reader.awaitAnswers(run.now);
        run.add(std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
    }
    run.pass(TerminalReader::answerPauseMs + 1);
    checkWholeAnswers(run, pace);
    return 0;
}
