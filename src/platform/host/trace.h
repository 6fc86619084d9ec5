// The event trace the team's tests read: one line per event, flushed at once.
#pragma once

#include <string>

// Appends one line to the trace file, when there is one.
void traceLine(const std::string& line);
// Starts tracing to this file from now on (empty: stop).
void traceTo(const std::string& path);
