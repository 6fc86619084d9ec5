// The host's configuration, read from the environment once, before main.
//
//   GIFVIEW_ADAPTER    a built-in adapter (builtinProfileNames(), svga by default) or a
//                      profile file
//   GIFVIEW_KEYS       the keys that answer the key waits, in order (see key_script.h)
//   GIFVIEW_SNAPSHOTS  a directory: the screen at every key wait in a graphics mode, as PNG
//   GIFVIEW_DISPLAY    none, window or terminal; unset: a window on a desktop (DISPLAY or
//                      WAYLAND_DISPLAY set) where SDL can open one, else the terminal when
//                      standard input and output are one, else none
//   GIFVIEW_WINDOWED   1: the window is a resizable window rather than the whole desktop
//   GIFVIEW_TERMINAL   sixel, kitty, truecolor, 256, 16 or ascii: what the terminal display
//                      draws with, in place of what it finds the terminal can do
//   GIFVIEW_TRACE      a file to append the event trace to
#pragma once

#include <string>
#include <vector>

#include "display_choice.h"
#include "platform/host/model/adapter_profile.h"
#include "platform/host/monitor/key_script.h"

struct HostSettings {
    AdapterProfile profile;
    std::vector<KeyStroke> keys;
    std::string snapshotDirectory;
    std::string traceFile;
    const DisplayBackend* display = nullptr;
    DisplayOptions displayOptions;
};

using EnvironmentLookup = const char* (*)(const char* name);

// Reads every variable through lookup; on a bad value gives false and one line naming it.
bool readSettings(EnvironmentLookup lookup, HostSettings& settings, std::string& error);
// The process's own settings. A bad value ends the program with status 2.
const HostSettings& hostSettings();
