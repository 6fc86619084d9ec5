// The pacing of what the run's display shows, and the person's input taken in between.
#include "display_pacing.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "display_choice.h"
#include "trace.h"
#include "visible_text.h"
#include "window_title.h"
#include "running_machine.h"
#include "platform/host/model/model_view.h"
#include "platform/host/monitor/display_window.h"
#include "platform/host/monitor/monitor_view.h"
#include "platform/host/monitor/pc_keys.h"
#include "platform/host/monitor/terminal_keys.h"
#include "platform/platform.h"

namespace {

// Between two looks at the person's input while the program draws.
constexpr uint64_t lookIntervalUs = 4000;
// At most as many pictures a second as the display asks for, and never more than one part in
// this many of the time spent showing them.
constexpr uint64_t showingShare = 12;
// How long a key wait sleeps between two looks at the input when nothing comes.
constexpr int keyWaitSliceMs = 250;

uint64_t microseconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

struct Display {
    const DisplayBackend* backend = &noDisplay;
    DisplayOptions options;
    bool opened = false;
    bool failed = false;
    bool gone = false;
    DisplayInput input;
    ModeAndColours shown;
    uint64_t nextLookUs = 0;
    uint64_t nextShowUs = 0;
};

Display& display() {
    static Display d;
    return d;
}

void leave(Display& d) {
    d.gone = true;
    d.input.keys.clear();
    d.backend->close();
}

// The window opens at the first graphics mode: before that there is only text, which the
// error stream shows already. Its key waits are answered from the terminal when there is
// one; started with none (from a file manager), the window opens for the message after all.
bool windowWaitsForPicture(const Display& d, const Machine& m) {
    return d.backend == &windowDisplay && !d.opened && screenLayout(m).kind == ScreenKind::text;
}

// The display, opened at its first use; false when there is none to use.
bool live(Display& d) {
    if (d.backend == &noDisplay || d.failed || d.gone) return false;
    if (!d.opened) {
        std::string why;
        if (!d.backend->open(d.options, why)) {
            d.failed = true;
            fprintf(stderr, "gifview: GIFVIEW_DISPLAY: cannot open the %s: %s\n", d.backend->name,
                    visibleText(why).c_str());
            return false;
        }
        d.opened = true;
        // For the benchmarks: the window opens at the first picture, after its mode is set.
        traceLine(std::string("display ") + d.backend->name);
    }
    return true;
}

void showNow(Display& d, const Machine& m) {
    uint64_t start = microseconds(CLOCK_MONOTONIC);
    d.backend->show(m, windowTitle(m));
    uint64_t end = microseconds(CLOCK_MONOTONIC);
    d.shown = modeAndColours(m);
    d.input.redraw = false;
    uint64_t cost = end - start;
    uint64_t frameIntervalUs = d.backend->frameIntervalUs();
    d.nextShowUs = end + (cost * showingShare > frameIntervalUs ? cost * showingShare : frameIntervalUs);
}

void collect(Display& d, int waitMs) {
    d.backend->collect(d.input, waitMs);
    if (d.input.gone) leave(d);
}

}  // namespace

void startDisplay(const DisplayBackend* backend, const DisplayOptions& options) {
    Display& d = display();
    d.backend = backend != nullptr ? backend : &noDisplay;
    d.options = options;
}

void displayShow(const Machine& m) {
    Display& d = display();
    if (windowWaitsForPicture(d, m) && terminalKeysThere()) return;
    if (!live(d)) return;
    collect(d, 0);
    if (!d.gone) showNow(d, m);
}

void displayNotice(const Machine& m, bool now) {
    Display& d = display();
    if (d.backend == &noDisplay || d.gone) return;
    uint64_t time = microseconds(CLOCK_MONOTONIC_COARSE);
    if (!now && time < d.nextLookUs) return;
    if (windowWaitsForPicture(d, m) || !live(d)) return;
    d.nextLookUs = time + lookIntervalUs;
    collect(d, 0);
    if (d.gone) return;
    if (now || d.input.redraw || time >= d.nextShowUs || !sameModeAndColours(d.shown, m)) showNow(d, m);
}

bool displayNoticeWhileReading(const Machine& m) {
    Display& d = display();
    bool goneBefore = d.gone;
    displayNotice(m);
    if (d.gone && !goneBefore) return true;
    for (const KeyStroke& key : d.input.keys) {
        if (key.code == quitKey && key.scanCode == 0) return true;
    }
    return false;
}

bool displayReadKey(KeyStroke& key) {
    Display& d = display();
    if (!d.gone && windowWaitsForPicture(d, machine()) && terminalKeysThere()) {
        bool left = false;
        if (!readTerminalKey(key, left)) return false;
        if (left) d.gone = true;
        return true;
    }
    if (!d.gone && !live(d)) return false;
    while (true) {
        if (d.gone) {
            key = characterKey(static_cast<uint8_t>(quitKey));
            return true;
        }
        if (!d.input.keys.empty()) {
            key = d.input.keys.front();
            d.input.keys.pop_front();
            return true;
        }
        collect(d, keyWaitSliceMs);
        if (!d.gone && d.input.redraw) showNow(d, machine());
    }
}

namespace {

bool lineOpen = false;  // the error stream's last text ended without a line break
bool textKept = false;  // the display keeps error text until it gives the terminal back

// A prompt that comes after the run starts on a line of its own: "No GIF files specified"
// has no line break, and the shell would write its prompt right after it. Text the display
// kept goes out as it gives the terminal back, so that comes first.
void endOpenLine() {
    Display& d = display();
    if (textKept && d.opened && !d.gone) leave(d);
    if (lineOpen && isatty(STDERR_FILENO)) fputc('\n', stderr);
}

}  // namespace

void displayWriteError(const char* text, size_t length) {
    Display& d = display();
    std::string shown = visibleText(text, length, true);
    static bool registered = false;
    if (!registered) {
        registered = true;
        atexit(endOpenLine);
    }
    if (!shown.empty()) lineOpen = shown.back() != '\n';
    if (d.opened && !d.gone && d.backend->keepErrorText(shown.data(), shown.size())) {
        textKept = true;
        return;
    }
    fwrite(shown.data(), 1, shown.size(), stderr);
    fflush(stderr);
}
