// Files that break the format's rules or reach past the viewer's limits: the one list that
// the viewer's tests, the program's tests and the fuzz seeds share. Each test keeps its own
// expectations, by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gifbuild {

struct HostileFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every hostile file, in a fixed order; made once.
const std::vector<HostileFile>& hostileFiles();
// The file of this name; throws std::out_of_range for a name not in the list.
const std::vector<uint8_t>& hostileFile(const std::string& name);

}  // namespace gifbuild
