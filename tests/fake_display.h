// A display that records what the viewer asks of it, for the viewer's tests.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fakedisplay {

struct Record {
    std::vector<std::string> events;  // "setup H W C", "palette N", "clear C", "start Y X", "put N",
                                      // "entry I R G B" (8-bit), "apply"
    std::vector<std::vector<uint8_t>> palettes;
    std::map<std::pair<int, int>, uint8_t> canvas;  // (row, column) -> index
    int planar = 0;
    bool zeroBlack = false;  // what entryZeroShownBlack answers
    int screenWidth = 0;     // of the screen set up; 0: as wide as the picture
    std::vector<uint8_t> dac = std::vector<uint8_t>(256 * 3);  // 6-bit entries, as the palette module keeps them
};

Record& record();
void reset(int planar = 0);
std::vector<std::string> eventsStartingWith(const std::string& prefix);

}  // namespace fakedisplay
