// platformReadKey and platformKeyWaiting on the given keys. A key wait never blocks: once the
// keys are used up, and no display backend has a person at it, Enter answers.
#include <stdio.h>

#include <string>

#include "platform/platform.h"

#include "display_pacing.h"
#include "keyboard.h"
#include "run_end.h"
#include "running_machine.h"
#include "platform/host/monitor/png_writer.h"
#include "trace.h"

namespace {

constexpr uint8_t enterKey = 13;

struct KeyWaits {
    std::vector<KeyStroke> keys;
    std::string snapshotDirectory;
    size_t next = 0;
    int pendingScanCode = -1;
    unsigned count = 0;
};

KeyWaits& keyWaits() {
    static KeyWaits waits;
    return waits;
}

std::string hexMode(uint16_t mode) {
    char text[8];
    snprintf(text, sizeof text, mode < 0x100 ? "%02X" : "%03X", mode);
    return text;
}

void takeSnapshot(const Machine& m, const std::string& directory, unsigned ordinal) {
    RgbImage image;
    if (directory.empty() || !renderScreen(m, image)) return;
    char name[16];
    snprintf(name, sizeof name, "/%04u.png", ordinal);
    std::string why;
    if (!writePng(directory + name, image, why)) {
        endRunOnHostError("cannot write the snapshot " + directory + name + ": " + why);
    }
}

KeyStroke nextKey(KeyWaits& waits) {
    if (waits.next < waits.keys.size()) return waits.keys[waits.next++];
    KeyStroke key{};
    if (displayReadKey(key)) return key;
    return {enterKey, 0};
}

int16_t answer(int16_t code) {
    traceLine("key " + std::to_string(code));
    return code;
}

}  // namespace

void restartKeys(const std::vector<KeyStroke>& keys) {
    KeyWaits& waits = keyWaits();
    waits = KeyWaits{keys, waits.snapshotDirectory};
}

void snapshotsTo(const std::string& directory) { keyWaits().snapshotDirectory = directory; }

int16_t platformReadKey() {
    KeyWaits& waits = keyWaits();
    if (waits.pendingScanCode >= 0) {
        int16_t scanCode = static_cast<int16_t>(waits.pendingScanCode);
        waits.pendingScanCode = -1;
        return answer(scanCode);
    }
    const Machine& m = machine();
    unsigned ordinal = ++waits.count;
    traceLine("wait " + std::to_string(ordinal) + " " + hexMode(m.mode));
    displayShow(m);
    takeSnapshot(m, waits.snapshotDirectory, ordinal);
    KeyStroke key = nextKey(waits);
    if (key.code == 0) waits.pendingScanCode = key.scanCode;
    return answer(key.code);
}

int16_t platformKeyWaiting() { return keyWaits().pendingScanCode >= 0 ? 1 : 0; }
