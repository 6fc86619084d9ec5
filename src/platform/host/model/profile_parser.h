// Adapter profiles written as text, for VESA BIOSes the built-in adapters do not cover.
#pragma once

#include <string>

#include "adapter_profile.h"

// Reads a profile from its text. On failure gives false and one line: "line N: what".
bool parseProfile(const std::string& text, AdapterProfile& profile, std::string& error);
// A built-in name, or else the path of a profile file. The error names the file.
bool loadProfile(const std::string& nameOrPath, AdapterProfile& profile, std::string& error);
