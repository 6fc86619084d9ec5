#include "program_harness.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "main/main.h"
#include "platform/host/adapter_model.h"
#include "platform/video_bios.h"
#include "program_globals.h"

namespace fuzzharness {

namespace {

int reportStream = 2;

const std::string& inputPath() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("gifview-screen-fuzz-" + std::to_string(getpid()) + ".gif")).string();
    return path;
}

void removeInput() { unlink(inputPath().c_str()); }

bool writeInput(const uint8_t* data, size_t size) {
    int file = open(inputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0) return false;
    bool ok = size == 0 || write(file, data, size) == static_cast<ssize_t>(size);
    close(file);
    return ok;
}

}  // namespace

void initialise() {
    reportStream = dup(2);
    if (reportStream < 0) reportStream = 2;
    resetProgramGlobals();
    inputPath();
    atexit(removeInput);
}

void fail(const char* target, const std::string& what) {
    std::string text = std::string(target) + " fuzz target: " + what + "\n";
    ssize_t ignored = write(reportStream, text.data(), text.size());
    (void)ignored;
    abort();
}

void runProgram(const char* target, const uint8_t* gif, size_t size, const std::string& options) {
    if (!writeInput(gif, size)) fail(target, "cannot write the input file");
    resetProgramGlobals();
    AdapterModel::snapshotsTo("");
    AdapterModel::traceTo("");
    uint8_t startMode = biosGetVideoMode() & ~VideoBios::dontClearMemory;
    std::string program = "gifview";
    std::string optionWord = options;
    std::string file = inputPath();
    char* argv[4] = {program.data(), nullptr, nullptr, nullptr};
    int argc = 1;
    if (!optionWord.empty()) argv[argc++] = optionWord.data();
    argv[argc++] = file.data();
    int status = gifviewMain(argc, argv);
    if (status != 0) fail(target, "exit status " + std::to_string(status));
    if ((biosGetVideoMode() & ~VideoBios::dontClearMemory) != startMode) {
        fail(target, "the start-up mode " + std::to_string(startMode) + " was not set again");
    }
    if (AdapterModel::windowFunctionCalls().elsewhere != 0) {
        fail(target, "a window function call went to an address with nothing there");
    }
}

}  // namespace fuzzharness
