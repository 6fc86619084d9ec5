// The program: options, adapter check, then each named file until Escape.
#include "main.h"

#include "../display/display_mode.h"
#include "../display/flags.h"
#include "../display/screen.h"
#include "../platform/platform.h"
#include "../viewer/gif_viewer.h"
#include "console.h"
#include "option_scanner.h"

int16_t quitRequested = 0;

namespace {

// The options: each letter and the flag it sets. `-?` is known too, and ends the run with
// status 1 and no message.
struct Option {
    char letter;
    int16_t* flag;
};

constexpr Option options[] = {{'b', &blackOption}, {'e', &egaFlag}, {'v', &skipVesa}};
constexpr size_t optionCount = sizeof options / sizeof options[0];

// The scanner's option string, made from the table: its letters, then '?'.
struct OptionLetters {
    char text[optionCount + 2];
};

constexpr OptionLetters lettersOf(const Option (&table)[optionCount]) {
    OptionLetters letters{};
    for (size_t i = 0; i < optionCount; ++i) letters.text[i] = table[i].letter;
    letters.text[optionCount] = '?';
    return letters;
}

constexpr OptionLetters optionLetters = lettersOf(options);

// Non-zero when the options were all known; the scanner has reported any that were not.
int16_t readOptions(ArgumentCount argc, char** argv) {
    for (int16_t letter; (letter = scanOption(argc, argv, optionLetters.text)) != -1;) {
        const Option* option = nullptr;
        for (const Option& o : options) {
            if (o.letter == letter) option = &o;
        }
        if (option == nullptr) return 0;
        *option->flag = 1;
    }
    return 1;
}

void reportFile(const char* message, const char* name) {
    restoreVideoMode();
    writeErrorFormat("%s%s\n", message, name);
    waitKey();
}

// A file is reported invalid when giflib could not open it as a GIF, or when it failed
// before any picture reached the screen; a file that breaks off later keeps its picture.
bool isInvalid(const GifViewer* viewer) {
    if (viewer == nullptr) return true;
    if (viewer->opened == 0) return true;
    return viewer->completed == 0 && viewer->pictureHeight == 0;
}

// A file that fails for want of memory before anything is drawn is no invalid file: the
// user is told so, and the run goes on as after an invalid file.
void showFile(const char* name) {
    platformHeapRanShort();
    GifViewer* viewer = new (noThrow) GifViewer(name);
    if (isInvalid(viewer)) {
        reportFile(platformHeapRanShort() ? "Not enough memory for " : "Invalid file ", name);
    } else {
        quitRequested = waitKey() == quitKey ? 1 : 0;
    }
    delete viewer;
}

}  // namespace

int gifviewMain(int argc, char** argv) {
    ArgumentCount count = static_cast<ArgumentCount>(argc);
    if (count < 2) {
        writeError("No GIF files specified");
        waitKey();
        return 1;
    }
    if (!readOptions(count, argv)) {
        waitKey();
        return 1;
    }
    if (discoverVesaModes() == 0) {
        writeError("VGA or 256K color EGA adapter required\n");
        waitKey();
        return 1;
    }
    if (optionIndex >= count) {
        writeError("No GIF files specified");
        waitKey();
        return 1;
    }
    saveVideoMode();
    platformCatchBreak(restoreVideoMode);
    // A pattern is expanded only when the loop reaches it, one match at a time, so any number
    // of matches takes no memory, and a match is never taken for an option.
    for (; optionIndex < count && quitRequested == 0; ++optionIndex) {
        for (const char* name = platformFirstName(argv[optionIndex]); name != nullptr && quitRequested == 0;
             name = platformNextName()) {
            if (platformAccess(name) != 0) {
                reportFile("Cannot open file ", name);
            } else {
                showFile(name);
            }
        }
    }
    restoreVideoMode();
    return 0;
}
