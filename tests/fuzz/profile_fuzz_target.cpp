// One fuzz input as the text of an adapter profile. What the parser accepts must describe a
// card the model can be: memory a power of two from 64 KB to 4 MB, every mode's screen within
// it, each mode described once, the mode list within the place it is kept. What it refuses
// gets one line naming the line at fault.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/host/model/profile_parser.h"

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& text) {
    std::string report = "profile fuzz target: " + what + "\n";
    ssize_t ignored = write(2, report.data(), report.size());
    (void)ignored;
    (void)text;
    abort();
}

void checkAccepted(const AdapterProfile& p, const std::string& text) {
    if (p.memoryBytes < 64 * 1024 || p.memoryBytes > 4096 * 1024 || (p.memoryBytes & (p.memoryBytes - 1)) != 0) {
        fail("memory of " + std::to_string(p.memoryBytes) + " bytes accepted", text);
    }
    size_t capacity = p.modeListInBlock ? modeListBlockCapacity : modeListRomCapacity;
    if (p.modeList.size() + 1 > capacity) fail("a mode list of " + std::to_string(p.modeList.size()) + " accepted", text);
    if (p.controllerBlockBytes != 256 && p.controllerBlockBytes != 512) fail("a controller block of another size", text);
    std::set<uint16_t> numbers;
    for (uint16_t number : p.modeList) {
        if (number == 0xFFFF) fail("the end mark inside the mode list", text);
    }
    for (const VesaModeInfo& m : p.modes) {
        if (!numbers.insert(m.number).second) fail("mode " + std::to_string(m.number) + " described twice", text);
        if (m.number == 0xFFFF) fail("a mode numbered as the end mark", text);
        uint32_t needed = static_cast<uint32_t>(m.bytesPerScanLine) * m.height * (m.planes > 1 ? m.planes : 1);
        if (needed > p.memoryBytes) fail("a mode larger than the card's memory accepted", text);
        if (p.findMode(m.number) != &m) fail("findMode does not find the mode", text);
    }
}

void checkRefused(const std::string& error, const std::string& text) {
    if (error.empty()) fail("refused without a reason", text);
    if (error.find('\n') != std::string::npos) fail("a reason of more than one line: " + error, text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    AdapterProfile profile;
    std::string error;
    if (parseProfile(text, profile, error)) {
        checkAccepted(profile, text);
        // The same text gives the same card, whatever was parsed before it.
        AdapterProfile again;
        std::string againError;
        if (!parseProfile(text, again, againError) || again.modes.size() != profile.modes.size() ||
            again.modeList != profile.modeList || again.memoryBytes != profile.memoryBytes) {
            fail("a second reading differs", text);
        }
    } else {
        checkRefused(error, text);
    }
    return 0;
}
