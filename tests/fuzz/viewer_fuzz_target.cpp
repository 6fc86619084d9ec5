// One fuzz input through the whole program on the adapter model. The first byte chooses the
// adapter and the options; the rest is the GIF file. Every module-level variable of the
// program and the machine is put back to its start-up value first, so each input runs as if
// the program had just been started with `gifview [options] file`.
//
//   selector bits 0-1: adapter (0 svga, 1 vga, 2 ega, 3 svga)
//   selector bit 2: -b, bit 3: -e, bit 4: -v
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "display/display_mode.h"
#include "display/flags.h"
#include "display/palette.h"
#include "display/screen.h"
#include "display/video_memory.h"
#include "main/main.h"
#include "main/option_scanner.h"
#include "platform/host/adapter_model.h"
#include "program_globals.h"

namespace {

constexpr uint8_t textMode = 0x03;
const char* const adapters[4] = {"svga", "vga", "ega", "svga"};

// Where the harness reports a broken rule: the error stream as it was at start, which the
// fuzzer may have taken away from the program by then.
int reportStream = 2;

[[noreturn]] void fail(const std::string& what, uint8_t selector) {
    std::string text = "viewer fuzz target: " + what + " (adapter " + adapters[selector & 3] +
                       ", selector " + std::to_string(selector) + ")\n";
    ssize_t ignored = write(reportStream, text.data(), text.size());
    (void)ignored;
    abort();
}

const std::string& inputPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("gifview-fuzz-" + std::to_string(getpid()) + ".gif")).string();
    return path;
}

bool writeInput(const uint8_t* data, size_t size) {
    int file = open(inputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) return false;
    bool ok = size == 0 || write(file, data, size) == static_cast<ssize_t>(size);
    close(file);
    return ok;
}

void removeInput() { unlink(inputPath().c_str()); }

void readBiosData(uint8_t* bytes) {
    for (uint16_t i = 0; i < VideoBios::dataAreaBytes; ++i) {
        bytes[i] = AdapterModel::peekFar({i, VideoBios::dataAreaSegment});
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reportStream = dup(2);
    if (reportStream < 0) reportStream = 2;
    resetProgramGlobals();  // the start-up tables are taken now, before any run
    inputPath();
    atexit(removeInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t selector = data[0];
    if (!writeInput(data + 1, size - 1)) fail("cannot write the input file", selector);

    resetProgramGlobals();
    if (!AdapterModel::reset(adapters[selector & 3])) fail("no such adapter", selector);
    AdapterModel::snapshotsTo("");
    AdapterModel::traceTo("");
    // At power-on the BIOS data area describes text mode 3; after the run the program has set
    // that mode again, so any difference but the cursor's is a write that missed video memory.
    uint8_t biosDataBefore[VideoBios::dataAreaBytes];
    readBiosData(biosDataBefore);

    std::string options = "-";
    if (selector & 4) options += 'b';
    if (selector & 8) options += 'e';
    if (selector & 16) options += 'v';
    std::string program = "gifview";
    std::string file = inputPath();
    char* argv[4] = {program.data(), nullptr, nullptr, nullptr};
    int argc = 1;
    if (options.size() > 1) argv[argc++] = options.data();
    argv[argc++] = file.data();

    int status = gifviewMain(argc, argv);
    if (status != 0) fail("exit status " + std::to_string(status), selector);
    if (AdapterModel::currentMode() != textMode) {
        fail("the start-up mode was not set again", selector);
    }
    uint8_t biosDataAfter[VideoBios::dataAreaBytes];
    readBiosData(biosDataAfter);
    for (uint16_t i = 0; i < VideoBios::dataAreaBytes; ++i) {
        // A message written on the text screen moves the cursor, as DOS's console output does.
        bool cursor = i >= VideoBios::cursorPositionsOffset &&
                      i < VideoBios::cursorPositionsOffset + VideoBios::cursorPositionsBytes;
        if (!cursor && biosDataBefore[i] != biosDataAfter[i]) {
            fail("the BIOS data area changed at offset " + std::to_string(i), selector);
        }
    }
    if (AdapterModel::windowFunctionCalls().elsewhere != 0) {
        fail("a window function call went to an address with nothing there", selector);
    }
    return 0;
}
