#include "display_choice.h"

#include <string.h>

#include "platform/host/monitor/display_terminal.h"
#include "platform/host/monitor/display_window.h"

namespace {

bool alwaysThere(const DisplayOptions&, std::string&) { return true; }
bool openNothing(const DisplayOptions&, std::string&) { return true; }
void showNowhere(const Machine&, const std::string&) {}
void collectNothing(DisplayInput&, int) {}
void closeNothing() {}
bool keepNothing(const char*, size_t) { return false; }
uint64_t anyFrameInterval() { return 0; }

}  // namespace

const DisplayBackend noDisplay = {"none",       alwaysThere,  openNothing, showNowhere, collectNothing,
                                  closeNothing, keepNothing, anyFrameInterval};

namespace {

const DisplayBackend* const backends[] = {&noDisplay, &windowDisplay, &terminalDisplay};

}  // namespace

const DisplayBackend* findDisplayBackend(const char* name) {
    for (const DisplayBackend* backend : backends) {
        if (strcmp(backend->name, name) == 0) return backend;
    }
    return nullptr;
}

const DisplayBackend* chooseDisplayBackend(const DisplayOptions& options) {
    std::string why;
    if (options.desktop && windowDisplay.probe(options, why)) return &windowDisplay;
    if (terminalDisplay.probe(options, why)) return &terminalDisplay;
    return &noDisplay;
}

std::string displayBackendNames() {
    std::string names;
    for (const DisplayBackend* backend : backends) names += std::string(names.empty() ? "" : ", ") + backend->name;
    return names;
}
