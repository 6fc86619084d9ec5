// The profile file format.
//
// One statement per line: a keyword and its values, separated by blanks; '#' starts a
// comment. Hex values are written without prefix or suffix (A000, 4F, 101); the others are
// decimal. The first statement must be `adapter`. Statements up to the first `mode` describe
// the card and its VESA BIOS; each `mode` starts one ModeInfoBlock, and the mode statements
// after it fill that block until the next `mode`.
//
//   adapter vga|ega            base card: VGA registers and DAC, or EGA without a DAC
//   memory KB                  adapter memory, a power of two from 64 to 4096 (default 256);
//                              every mode's screen must fit in it
//   monitor colour|mono        the monitor, as the EGA information reports it (default colour)
//   vesa STATUS|none           4F00h answers with AX=STATUS (hex; the block is filled only for
//                              004F); none: no VESA BIOS, every 4Fxxh call is ignored (default)
//   version HEX                VbeVersion (default 0200)
//   total-memory N             TotalMemory in 64 KB units (default: memory / 64)
//   oem TEXT                   OemString, the rest of the line (default "VESA BIOS")
//   mode-list rom|block        VideoModePtr into the video ROM at C000:2EAB (default), or into
//                              the caller's own block at offset 22h (at most 110 modes)
//   controller-block 256|512   bytes 4F00h writes: the VBE 1.x block, or the whole block of
//                              VBE 2.0, OEM strings in its second half (default 256)
//   modes HEX...               the mode list in order, repeats allowed; lines add up; the
//                              FFFFh end mark is added
//   window-function SEG:OFF    where the BIOS's window function lives (default F000:1320)
//   position-mask HEX          bits of DX the bank register keeps in 4F05h (default FFFF)
//
//   mode HEX                   a ModeInfoBlock for this mode number (4F01h, 4F02h)
//   status HEX                 4F01h status (default 004F); others fail, buffer untouched
//   attributes HEX             ModeAttributes (default 1B)
//   window-a ATTR SEG          WinAAttributes and WinASegment, hex (default 07 A000)
//   window-b ATTR SEG          WinBAttributes and WinBSegment, hex (default 00 0000)
//   granularity KB             WinGranularity (default 64)
//   window-size KB             WinSize (default 64)
//   function bios|none|SEG:OFF WinFuncPtr: the window function above, null, or any address
//                              (default bios)
//   resolution W H             XResolution and YResolution (required)
//   pitch N                    BytesPerScanLine (default W for 8 bits, W / 8 for 4 bits)
//   planes N, bits N, banks N  NumberOfPlanes, BitsPerPixel, NumberOfBanks (default 1, 8, 1)
//   model N                    MemoryModel (default 4: packed pixel; 3 planar; 6 direct)
//   char-size W H              XCharSize, YCharSize (default 8 16)
//   bank-size KB, pages N      BankSize, NumberOfImagePages (default 0, 0)
#include "profile_parser.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr size_t largestProfileBytes = 1024 * 1024;

struct Parser {
    explicit Parser(AdapterProfile& target) : profile(target) {}

    AdapterProfile& profile;
    std::string error;
    bool sawAdapter = false;
    bool memorySet = false;
    bool totalMemorySet = false;
    int modeIndex = -1;  // the mode being described, an index as the vector may grow
    bool pitchSet = false;
    bool resolutionSet = false;

    VesaModeInfo* mode() { return modeIndex < 0 ? nullptr : &profile.modes[modeIndex]; }

    bool fail(const std::string& message) {
        error = message;
        return false;
    }
};

bool parseNumber(const std::string& text, int base, unsigned long limit, unsigned long& value) {
    if (text.empty() || text.size() > 10) return false;
    char* end = nullptr;
    value = strtoul(text.c_str(), &end, base);
    return *end == '\0' && isalnum(static_cast<unsigned char>(text[0])) && value <= limit;
}

template <typename T>
bool number(Parser& p, const std::string& text, int base, unsigned long limit, T& out) {
    unsigned long value = 0;
    if (!parseNumber(text, base, limit, value)) {
        return p.fail("'" + text + "' is not a " + (base == 16 ? "hex" : "decimal") +
                      " number up to " + std::to_string(limit));
    }
    out = static_cast<T>(value);
    return true;
}

bool farPointer(Parser& p, const std::string& text, FarPointer& out) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return p.fail("'" + text + "' is not SEGMENT:OFFSET");
    return number(p, text.substr(0, colon), 16, 0xFFFF, out.segment) &&
           number(p, text.substr(colon + 1), 16, 0xFFFF, out.offset);
}

bool expectCount(Parser& p, const std::string& keyword, const std::vector<std::string>& values,
                 size_t count) {
    if (values.size() == count) return true;
    return p.fail("'" + keyword + "' takes " + std::to_string(count) + " value" +
                  (count == 1 ? "" : "s"));
}

std::string hex(unsigned value) {
    char text[8];
    snprintf(text, sizeof text, "%X", value);
    return text;
}

bool isPowerOfTwo(unsigned long value) { return value != 0 && (value & (value - 1)) == 0; }

bool adapterStatement(Parser& p, const std::vector<std::string>& v) {
    if (!expectCount(p, "adapter", v, 1)) return false;
    if (p.sawAdapter) return p.fail("'adapter' given twice");
    if (v[0] == "vga") {
        p.profile.base = BaseAdapter::vga;
    } else if (v[0] == "ega") {
        p.profile.base = BaseAdapter::ega;
    } else {
        return p.fail("adapter must be vga or ega, not '" + v[0] + "'");
    }
    p.sawAdapter = true;
    return true;
}

bool memoryStatement(Parser& p, const std::vector<std::string>& v) {
    unsigned long kb = 0;
    if (!expectCount(p, "memory", v, 1) || !number(p, v[0], 10, 4096, kb)) return false;
    if (kb < 64 || !isPowerOfTwo(kb)) return p.fail("memory must be a power of two from 64 to 4096 KB");
    p.profile.memoryBytes = static_cast<uint32_t>(kb * 1024);
    p.memorySet = true;
    return true;
}

bool cardStatement(Parser& p, const std::string& keyword, const std::vector<std::string>& v) {
    AdapterProfile& profile = p.profile;
    if (keyword == "memory") return memoryStatement(p, v);
    if (keyword == "monitor") {
        if (!expectCount(p, keyword, v, 1)) return false;
        if (v[0] != "colour" && v[0] != "mono") return p.fail("monitor must be colour or mono");
        profile.monochrome = v[0] == "mono";
        return true;
    }
    if (keyword == "vesa") {
        if (!expectCount(p, keyword, v, 1)) return false;
        profile.vesa = v[0] != "none";
        return !profile.vesa || number(p, v[0], 16, 0xFFFF, profile.controllerStatus);
    }
    if (keyword == "version") return expectCount(p, keyword, v, 1) && number(p, v[0], 16, 0xFFFF, profile.vbeVersion);
    if (keyword == "total-memory") {
        p.totalMemorySet = true;
        return expectCount(p, keyword, v, 1) && number(p, v[0], 10, 0xFFFF, profile.totalMemory64k);
    }
    if (keyword == "mode-list") {
        if (!expectCount(p, keyword, v, 1)) return false;
        if (v[0] != "rom" && v[0] != "block") return p.fail("mode-list must be rom or block");
        profile.modeListInBlock = v[0] == "block";
        return true;
    }
    if (keyword == "controller-block") {
        if (!expectCount(p, keyword, v, 1)) return false;
        if (v[0] != "256" && v[0] != "512") return p.fail("controller-block must be 256 or 512");
        profile.controllerBlockBytes = v[0] == "512" ? 512 : 256;
        return true;
    }
    if (keyword == "modes") {
        if (v.empty()) return p.fail("'modes' takes at least one mode number");
        for (const std::string& text : v) {
            uint16_t number16 = 0;
            if (!number(p, text, 16, 0xFFFE, number16)) return false;
            profile.modeList.push_back(number16);
        }
        return true;
    }
    if (keyword == "window-function") return expectCount(p, keyword, v, 1) && farPointer(p, v[0], profile.windowFunction);
    if (keyword == "position-mask") return expectCount(p, keyword, v, 1) && number(p, v[0], 16, 0xFFFF, profile.windowPositionMask);
    return p.fail("unknown statement '" + keyword + "'");
}

bool windowStatement(Parser& p, const std::vector<std::string>& v, uint8_t& attributes,
                     uint16_t& segment) {
    return expectCount(p, "window", v, 2) && number(p, v[0], 16, 0xFF, attributes) &&
           number(p, v[1], 16, 0xFFFF, segment);
}

bool functionStatement(Parser& p, const std::vector<std::string>& v, FarPointer& function) {
    if (!expectCount(p, "function", v, 1)) return false;
    if (v[0] == "bios") {
        function = p.profile.windowFunction;
        return true;
    }
    if (v[0] == "none") {
        function = {0, 0};
        return true;
    }
    return farPointer(p, v[0], function);
}

bool pairStatement(Parser& p, const std::string& keyword, const std::vector<std::string>& v,
                   unsigned long limit, uint16_t& first, uint16_t& second) {
    return expectCount(p, keyword, v, 2) && number(p, v[0], 10, limit, first) &&
           number(p, v[1], 10, limit, second);
}

bool modeStatement(Parser& p, const std::string& keyword, const std::vector<std::string>& v) {
    VesaModeInfo& m = *p.mode();
    auto one = [&](int base, unsigned long limit, auto& field) {
        return expectCount(p, keyword, v, 1) && number(p, v[0], base, limit, field);
    };
    if (keyword == "status") return one(16, 0xFFFF, m.status);
    if (keyword == "attributes") return one(16, 0xFFFF, m.attributes);
    if (keyword == "window-a") return windowStatement(p, v, m.winAAttributes, m.segmentA);
    if (keyword == "window-b") return windowStatement(p, v, m.winBAttributes, m.segmentB);
    if (keyword == "granularity") return one(10, 0xFFFF, m.granularityKb);
    if (keyword == "window-size") return one(10, 0xFFFF, m.windowSizeKb);
    if (keyword == "function") return functionStatement(p, v, m.windowFunction);
    if (keyword == "pitch") {
        p.pitchSet = true;
        return one(10, 0xFFFF, m.bytesPerScanLine);
    }
    if (keyword == "resolution") {
        p.resolutionSet = true;
        return pairStatement(p, keyword, v, 0xFFFF, m.width, m.height);
    }
    if (keyword == "planes") return one(10, 0xFF, m.planes);
    if (keyword == "bits") return one(10, 0xFF, m.bitsPerPixel);
    if (keyword == "banks") return one(10, 0xFF, m.banks);
    if (keyword == "model") return one(10, 0xFF, m.memoryModel);
    if (keyword == "bank-size") return one(10, 0xFF, m.bankSizeKb);
    if (keyword == "pages") return one(10, 0xFF, m.imagePages);
    if (keyword == "char-size") {
        uint16_t w = 0, h = 0;
        if (!pairStatement(p, keyword, v, 0xFF, w, h)) return false;
        m.charWidth = static_cast<uint8_t>(w);
        m.charHeight = static_cast<uint8_t>(h);
        return true;
    }
    return p.fail("unknown mode statement '" + keyword + "'");
}

// A mode's defaults follow from what it said: the pitch from its size and depth.
bool finishMode(Parser& p) {
    if (p.mode() == nullptr) return true;
    VesaModeInfo& m = *p.mode();
    if (!p.resolutionSet) return p.fail("mode " + hex(m.number) + " has no resolution");
    if (!p.pitchSet) {
        m.bytesPerScanLine = static_cast<uint16_t>(m.planes > 1 ? (m.width + 7) / 8
                                                                : (m.width * m.bitsPerPixel + 7) / 8);
    }
    // Each bit plane holds a whole screen of lines; the card's memory is all planes together.
    uint32_t needed = static_cast<uint32_t>(m.bytesPerScanLine) * m.height * (m.planes > 1 ? m.planes : 1);
    if (needed > p.profile.memoryBytes) {
        return p.fail("mode " + hex(m.number) + " needs " + std::to_string((needed + 1023) / 1024) +
                      " KB, more than the card's " + std::to_string(p.profile.memoryBytes / 1024) + " KB");
    }
    return true;
}

bool startMode(Parser& p, const std::vector<std::string>& v) {
    uint16_t modeNumber = 0;
    if (!finishMode(p) || !expectCount(p, "mode", v, 1) || !number(p, v[0], 16, 0xFFFE, modeNumber)) {
        return false;
    }
    if (p.profile.findMode(modeNumber) != nullptr) return p.fail("mode " + v[0] + " described twice");
    VesaModeInfo info;
    info.number = modeNumber;
    info.windowFunction = p.profile.windowFunction;
    p.profile.modes.push_back(info);
    p.modeIndex = static_cast<int>(p.profile.modes.size()) - 1;
    p.pitchSet = p.resolutionSet = false;
    return true;
}

bool statement(Parser& p, const std::string& keyword, const std::vector<std::string>& values) {
    if (keyword == "adapter") return adapterStatement(p, values);
    if (!p.sawAdapter) return p.fail("the profile must start with 'adapter vga' or 'adapter ega'");
    if (keyword == "mode") return startMode(p, values);
    if (p.mode() != nullptr) return modeStatement(p, keyword, values);
    return cardStatement(p, keyword, values);
}

bool finishProfile(Parser& p) {
    if (!p.sawAdapter) return p.fail("no 'adapter' statement");
    if (!p.totalMemorySet) p.profile.totalMemory64k = static_cast<uint16_t>(p.profile.memoryBytes / 65536);
    size_t capacity = p.profile.modeListInBlock ? modeListBlockCapacity : modeListRomCapacity;
    if (p.profile.modeList.size() + 1 > capacity) {
        return p.fail("the mode list holds at most " + std::to_string(capacity - 1) + " modes there");
    }
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> result;
    std::string word;
    while (stream >> word) result.push_back(word);
    return result;
}

std::string restAfterKeyword(const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    size_t end = line.find_first_of(" \t", start);
    size_t text = line.find_first_not_of(" \t", end);
    if (text == std::string::npos) return "";
    size_t last = line.find_last_not_of(" \t\r");
    return line.substr(text, last - text + 1);
}

}  // namespace

bool parseProfile(const std::string& text, AdapterProfile& profile, std::string& error) {
    profile = AdapterProfile();
    Parser p(profile);
    std::istringstream lines(text);
    std::string line;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        std::string content = line.substr(0, line.find('#'));
        std::vector<std::string> parts = words(content);
        if (parts.empty()) continue;
        std::string keyword = parts[0];
        parts.erase(parts.begin());
        bool ok = keyword == "oem" && p.sawAdapter && p.mode() == nullptr
                      ? (profile.oemString = restAfterKeyword(content), true)
                      : statement(p, keyword, parts);
        if (!ok) {
            error = "line " + std::to_string(lineNumber) + ": " + p.error;
            return false;
        }
    }
    if (!finishMode(p) || !finishProfile(p)) {
        error = p.error;
        return false;
    }
    return true;
}

bool loadProfile(const std::string& nameOrPath, AdapterProfile& profile, std::string& error) {
    if (builtinProfile(nameOrPath, profile)) return true;
    // Checked before reading: a device or a FIFO could be read without end.
    struct stat info;
    if (stat(nameOrPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "'" + nameOrPath + "' is not a regular file";
        return false;
    }
    std::ifstream file(nameOrPath, std::ios::binary);
    if (!file) {
        error = "'" + nameOrPath + "' is neither svga, vga, ega, ega128, ega-mono, none nor a readable profile file";
        return false;
    }
    std::string text(largestProfileBytes + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > largestProfileBytes) {
        error = "'" + nameOrPath + "' is larger than 1 MiB, too large for a profile";
        return false;
    }
    if (!parseProfile(text, profile, error)) {
        error = nameOrPath + ": " + error;
        return false;
    }
    profile.name = nameOrPath;
    return true;
}
