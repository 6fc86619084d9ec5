// The one place the host reads its environment.
#include "host_settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/host/model/profile_parser.h"
#include "visible_text.h"

namespace {

std::string valueOf(EnvironmentLookup lookup, const char* name) {
    const char* value = lookup(name);
    return value == nullptr ? "" : value;
}

bool readDisplay(EnvironmentLookup lookup, HostSettings& settings, std::string& error) {
    std::string windowed = valueOf(lookup, "GIFVIEW_WINDOWED");
    if (!windowed.empty() && windowed != "0" && windowed != "1") {
        error = "GIFVIEW_WINDOWED: '" + windowed + "' is neither 0 nor 1";
        return false;
    }
    DisplayOptions& options = settings.displayOptions;
    options.windowed = windowed == "1";
    options.desktop = !valueOf(lookup, "DISPLAY").empty() || !valueOf(lookup, "WAYLAND_DISPLAY").empty();
    std::string terminal = valueOf(lookup, "GIFVIEW_TERMINAL");
    if (!terminal.empty() && !terminalChoiceOfName(terminal, options.terminal)) {
        error = "GIFVIEW_TERMINAL: '" + terminal + "' is not a terminal kind (" + terminalChoiceNames() + ")";
        return false;
    }
    std::string name = valueOf(lookup, "GIFVIEW_DISPLAY");
    if (name.empty()) {
        settings.display = chooseDisplayBackend(options);
        return true;
    }
    settings.display = findDisplayBackend(name.c_str());
    if (settings.display == nullptr) {
        error = "GIFVIEW_DISPLAY: '" + name + "' is not a display (" + displayBackendNames() + ")";
        return false;
    }
    std::string why;
    if (!settings.display->probe(options, why)) {
        error = "GIFVIEW_DISPLAY: '" + name + "' is not available here: " + why;
        return false;
    }
    return true;
}

bool readSnapshotDirectory(const std::string& path, std::string& error) {
    struct stat info;
    if (path.empty() || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) return true;
    error = "GIFVIEW_SNAPSHOTS: '" + path + "' is not a directory";
    return false;
}

bool readTraceFile(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    FILE* file = fopen(path.c_str(), "a");
    if (file == nullptr) {
        error = "GIFVIEW_TRACE: cannot append to '" + path + "'";
        return false;
    }
    fclose(file);
    return true;
}

const char* processEnvironment(const char* name) { return getenv(name); }

}  // namespace

bool readSettings(EnvironmentLookup lookup, HostSettings& settings, std::string& error) {
    std::string adapter = valueOf(lookup, "GIFVIEW_ADAPTER");
    if (!loadProfile(adapter.empty() ? defaultAdapterName : adapter, settings.profile, error)) {
        error = "GIFVIEW_ADAPTER: " + error;
        return false;
    }
    if (!parseKeyList(valueOf(lookup, "GIFVIEW_KEYS"), settings.keys, error)) {
        error = "GIFVIEW_KEYS: " + error;
        return false;
    }
    settings.snapshotDirectory = valueOf(lookup, "GIFVIEW_SNAPSHOTS");
    settings.traceFile = valueOf(lookup, "GIFVIEW_TRACE");
    return readDisplay(lookup, settings, error) &&
           readSnapshotDirectory(settings.snapshotDirectory, error) &&
           readTraceFile(settings.traceFile, error);
}

const HostSettings& hostSettings() {
    static HostSettings settings;
    static bool read = false;
    if (!read) {
        read = true;
        std::string error;
        if (!readSettings(processEnvironment, settings, error)) {
            fprintf(stderr, "gifview: %s\n", visibleText(error).c_str());
            exit(2);
        }
        // Started with neither a desktop nor a terminal and nothing asked for, the run would
        // show nothing and say nothing.
        if (settings.display == &noDisplay && valueOf(processEnvironment, "GIFVIEW_DISPLAY").empty() &&
            settings.snapshotDirectory.empty()) {
            fputs("gifview: no desktop and no terminal to show the pictures on "
                  "(GIFVIEW_DISPLAY=none runs without them)\n", stderr);
        }
    }
    return settings;
}
