// The statements of a profile file and what each sets; PROFILES.md gives the format.
#include "profile_statements.h"

#include <stdio.h>
#include <stdlib.h>

#include <ctype.h>

namespace {

using Values = std::vector<std::string>;

bool parseNumber(const std::string& text, int base, unsigned long limit, unsigned long& value) {
    if (text.empty() || text.size() > 10) return false;
    char* end = nullptr;
    value = strtoul(text.c_str(), &end, base);
    return *end == '\0' && isalnum(static_cast<unsigned char>(text[0])) && value <= limit;
}

template <typename T>
bool number(ProfileParser& p, const std::string& text, int base, unsigned long limit, T& out) {
    unsigned long value = 0;
    if (!parseNumber(text, base, limit, value)) {
        return p.fail("'" + text + "' is not a " + (base == 16 ? "hex" : "decimal") +
                      " number up to " + std::to_string(limit));
    }
    out = static_cast<T>(value);
    return true;
}

bool farPointer(ProfileParser& p, const std::string& text, FarPointer& out) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return p.fail("'" + text + "' is not SEGMENT:OFFSET");
    return number(p, text.substr(0, colon), 16, 0xFFFF, out.segment) &&
           number(p, text.substr(colon + 1), 16, 0xFFFF, out.offset);
}

bool expectCount(ProfileParser& p, const std::string& keyword, const Values& values, size_t count) {
    if (values.size() == count) return true;
    return p.fail("'" + keyword + "' takes " + std::to_string(count) + " value" + (count == 1 ? "" : "s"));
}

// A statement of one number.
template <typename T>
bool one(ProfileParser& p, const ProfileStatement& s, int base, unsigned long limit, T& field) {
    return expectCount(p, s.keyword, s.values, 1) && number(p, s.values[0], base, limit, field);
}

// A statement of one word out of two.
bool either(ProfileParser& p, const ProfileStatement& s, const char* yes, const char* no, bool& field) {
    if (!expectCount(p, s.keyword, s.values, 1)) return false;
    if (s.values[0] != yes && s.values[0] != no) return p.fail(s.keyword + " must be " + no + " or " + yes);
    field = s.values[0] == yes;
    return true;
}

std::string hex(unsigned value) {
    char text[8];
    snprintf(text, sizeof text, "%X", value);
    return text;
}

bool isPowerOfTwo(unsigned long value) { return value != 0 && (value & (value - 1)) == 0; }

// --- The card ---------------------------------------------------------------------------

bool takeAdapter(ProfileParser& p, const ProfileStatement& s) {
    if (!expectCount(p, "adapter", s.values, 1)) return false;
    if (p.sawAdapter) return p.fail("'adapter' given twice");
    if (s.values[0] == "vga") {
        p.profile.base = BaseAdapter::vga;
    } else if (s.values[0] == "ega") {
        p.profile.base = BaseAdapter::ega;
    } else {
        return p.fail("adapter must be vga or ega, not '" + s.values[0] + "'");
    }
    p.sawAdapter = true;
    return true;
}

bool takeMemory(ProfileParser& p, const ProfileStatement& s) {
    unsigned long kb = 0;
    if (!expectCount(p, "memory", s.values, 1) || !number(p, s.values[0], 10, 4096, kb)) return false;
    if (kb < 64 || !isPowerOfTwo(kb)) return p.fail("memory must be a power of two from 64 to 4096 KB");
    p.profile.memoryBytes = static_cast<uint32_t>(kb * 1024);
    p.memorySet = true;
    return true;
}

bool takeMonitor(ProfileParser& p, const ProfileStatement& s) {
    return either(p, s, "mono", "colour", p.profile.monochrome);
}

bool takeVesa(ProfileParser& p, const ProfileStatement& s) {
    if (!expectCount(p, s.keyword, s.values, 1)) return false;
    p.profile.vesa = s.values[0] != "none";
    return !p.profile.vesa || number(p, s.values[0], 16, 0xFFFF, p.profile.controllerStatus);
}

bool takeVersion(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 16, 0xFFFF, p.profile.vbeVersion); }

bool takeTotalMemory(ProfileParser& p, const ProfileStatement& s) {
    p.totalMemorySet = true;
    return one(p, s, 10, 0xFFFF, p.profile.totalMemory64k);
}

bool takeOem(ProfileParser& p, const ProfileStatement& s) {
    p.profile.oemString = s.rest;
    return true;
}

bool takeModeList(ProfileParser& p, const ProfileStatement& s) {
    return either(p, s, "block", "rom", p.profile.modeListInBlock);
}

bool takeControllerBlock(ProfileParser& p, const ProfileStatement& s) {
    bool whole = false;
    if (!either(p, s, "512", "256", whole)) return false;
    p.profile.controllerBlockBytes = whole ? 512 : 256;
    return true;
}

bool takeModes(ProfileParser& p, const ProfileStatement& s) {
    if (s.values.empty()) return p.fail("'modes' takes at least one mode number");
    for (const std::string& text : s.values) {
        uint16_t number16 = 0;
        if (!number(p, text, 16, 0xFFFE, number16)) return false;
        p.profile.modeList.push_back(number16);
    }
    return true;
}

bool takeWindowFunction(ProfileParser& p, const ProfileStatement& s) {
    return expectCount(p, s.keyword, s.values, 1) && farPointer(p, s.values[0], p.profile.windowFunction);
}

bool takePositionMask(ProfileParser& p, const ProfileStatement& s) {
    return one(p, s, 16, 0xFFFF, p.profile.windowPositionMask);
}

// --- One mode ---------------------------------------------------------------------------

bool startMode(ProfileParser& p, const ProfileStatement& s) {
    uint16_t modeNumber = 0;
    if (!finishMode(p) || !expectCount(p, "mode", s.values, 1) || !number(p, s.values[0], 16, 0xFFFE, modeNumber)) {
        return false;
    }
    if (p.profile.findMode(modeNumber) != nullptr) return p.fail("mode " + s.values[0] + " described twice");
    VesaModeInfo info;
    info.number = modeNumber;
    info.windowFunction = p.profile.windowFunction;
    p.profile.modes.push_back(info);
    p.modeIndex = static_cast<int>(p.profile.modes.size()) - 1;
    p.pitchSet = p.resolutionSet = false;
    return true;
}

bool window(ProfileParser& p, const ProfileStatement& s, uint8_t& attributes, uint16_t& segment) {
    return expectCount(p, "window", s.values, 2) && number(p, s.values[0], 16, 0xFF, attributes) &&
           number(p, s.values[1], 16, 0xFFFF, segment);
}

bool pair(ProfileParser& p, const ProfileStatement& s, unsigned long limit, uint16_t& first, uint16_t& second) {
    return expectCount(p, s.keyword, s.values, 2) && number(p, s.values[0], 10, limit, first) &&
           number(p, s.values[1], 10, limit, second);
}

bool takeStatus(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 16, 0xFFFF, p.mode()->status); }
bool takeAttributes(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 16, 0xFFFF, p.mode()->attributes); }

bool takeWindowA(ProfileParser& p, const ProfileStatement& s) {
    return window(p, s, p.mode()->winAAttributes, p.mode()->segmentA);
}

bool takeWindowB(ProfileParser& p, const ProfileStatement& s) {
    return window(p, s, p.mode()->winBAttributes, p.mode()->segmentB);
}

bool takeGranularity(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 10, 0xFFFF, p.mode()->granularityKb); }
bool takeWindowSize(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 10, 0xFFFF, p.mode()->windowSizeKb); }

bool takeFunction(ProfileParser& p, const ProfileStatement& s) {
    if (!expectCount(p, "function", s.values, 1)) return false;
    FarPointer& function = p.mode()->windowFunction;
    if (s.values[0] == "bios") {
        function = p.profile.windowFunction;
        return true;
    }
    if (s.values[0] == "none") {
        function = {0, 0};
        return true;
    }
    return farPointer(p, s.values[0], function);
}

bool takeResolution(ProfileParser& p, const ProfileStatement& s) {
    p.resolutionSet = true;
    return pair(p, s, 0xFFFF, p.mode()->width, p.mode()->height);
}

bool takePitch(ProfileParser& p, const ProfileStatement& s) {
    p.pitchSet = true;
    return one(p, s, 10, 0xFFFF, p.mode()->bytesPerScanLine);
}

bool takePlanes(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 10, 0xFF, p.mode()->planes); }
bool takeBits(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 10, 0xFF, p.mode()->bitsPerPixel); }
bool takeBanks(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 10, 0xFF, p.mode()->banks); }
bool takeModel(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 10, 0xFF, p.mode()->memoryModel); }

bool takeCharSize(ProfileParser& p, const ProfileStatement& s) {
    uint16_t w = 0, h = 0;
    if (!pair(p, s, 0xFF, w, h)) return false;
    p.mode()->charWidth = static_cast<uint8_t>(w);
    p.mode()->charHeight = static_cast<uint8_t>(h);
    return true;
}

bool takeBankSize(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 10, 0xFF, p.mode()->bankSizeKb); }
bool takePages(ProfileParser& p, const ProfileStatement& s) { return one(p, s, 10, 0xFF, p.mode()->imagePages); }

// --- The table --------------------------------------------------------------------------

const ProfileKeyword keywords[] = {
    {"`adapter vga` or `adapter ega`",
     "the base card: VGA registers and DAC, or an EGA without DAC",
     "required", StatementPlace::first, takeAdapter},
    {"`memory KB`",
     "adapter memory, a power of two from 64 to 4096",
     "256", StatementPlace::card, takeMemory},
    {"`monitor colour` or `monitor mono`",
     "the monitor, as 0040:0087 bit 1 and 1A00h report it",
     "colour", StatementPlace::card, takeMonitor},
    {"`vesa STATUS` or `vesa none`",
     "4F00h answers with AX = STATUS (the block is filled only for 004F); `none`: no VESA BIOS at all",
     "none", StatementPlace::card, takeVesa},
    {"`version HEX`",
     "VbeVersion",
     "0200", StatementPlace::card, takeVersion},
    {"`total-memory N`",
     "TotalMemory, in 64 KB units",
     "memory / 64", StatementPlace::card, takeTotalMemory},
    {"`oem TEXT`",
     "OemString: the rest of the line",
     "VESA BIOS", StatementPlace::card, takeOem},
    {"`mode-list rom` or `mode-list block`",
     "VideoModePtr points into the video ROM (C000:2EAB), or into the caller's own block at offset 22h"
     " (at most 110 modes)",
     "rom", StatementPlace::card, takeModeList},
    {"`controller-block 256` or `controller-block 512`",
     "how many bytes 4F00h writes into the caller's VbeInfoBlock: 256, or all 512 of VBE 2.0 with the "
     "OEM string in the second half (at offset 100h; OemStringPtr then points into the block)",
     "256", StatementPlace::card, takeControllerBlock},
    {"`modes HEX ...`",
     "the mode list, in order; repeats allowed; several lines add up; the FFFFh end mark is added",
     "empty", StatementPlace::card, takeModes},
    {"`window-function SEG:OFF`",
     "where the BIOS's window function lives",
     "F000:1320", StatementPlace::card, takeWindowFunction},
    {"`position-mask HEX`",
     "the bits of DX the bank register keeps in 4F05h",
     "FFFF", StatementPlace::card, takePositionMask},
    {"`mode HEX`",
     "the mode number (4F01h's CX, 4F02h's BX)",
     "required", StatementPlace::modeStart, startMode},
    {"`status HEX`",
     "4F01h's AX: anything but 004F fails and leaves the block untouched; 4F02h then refuses the mode",
     "004F", StatementPlace::mode, takeStatus},
    {"`attributes HEX`",
     "ModeAttributes (bit 0 clear: 4F02h refuses the mode)",
     "1B", StatementPlace::mode, takeAttributes},
    {"`window-a ATTR SEG`",
     "WinAAttributes and WinASegment",
     "07 A000", StatementPlace::mode, takeWindowA},
    {"`window-b ATTR SEG`",
     "WinBAttributes and WinBSegment",
     "00 0000", StatementPlace::mode, takeWindowB},
    {"`granularity KB`",
     "WinGranularity",
     "64", StatementPlace::mode, takeGranularity},
    {"`window-size KB`",
     "WinSize; the window reaches this many bytes, 64 KB at most",
     "64", StatementPlace::mode, takeWindowSize},
    {"`function bios`, `function none` or `function SEG:OFF`",
     "WinFuncPtr: the window function above, null, or any other address (a far call there does nothing"
     " but is counted)",
     "bios", StatementPlace::mode, takeFunction},
    {"`resolution W H`",
     "XResolution, YResolution",
     "required", StatementPlace::mode, takeResolution},
    {"`pitch N`",
     "BytesPerScanLine",
     "W × bits / 8, or W / 8 with several planes", StatementPlace::mode, takePitch},
    {"`planes N`",
     "NumberOfPlanes",
     "1", StatementPlace::mode, takePlanes},
    {"`bits N`",
     "BitsPerPixel",
     "8", StatementPlace::mode, takeBits},
    {"`banks N`",
     "NumberOfBanks",
     "1", StatementPlace::mode, takeBanks},
    {"`model N`",
     "MemoryModel: 3 planar, 4 packed pixel, 6 direct colour; others are set but show black",
     "4", StatementPlace::mode, takeModel},
    {"`char-size W H`",
     "XCharSize, YCharSize",
     "8 16", StatementPlace::mode, takeCharSize},
    {"`bank-size KB`",
     "BankSize",
     "0", StatementPlace::mode, takeBankSize},
    {"`pages N`",
     "NumberOfImagePages",
     "0", StatementPlace::mode, takePages},
};

}  // namespace

std::string keywordOf(const ProfileKeyword& row) {
    std::string forms = row.forms;
    size_t start = forms.find('`') + 1;
    return forms.substr(start, forms.find_first_of(" `", start) - start);
}

const ProfileKeyword* findProfileKeyword(const std::string& keyword) {
    for (const ProfileKeyword& row : keywords) {
        if (keywordOf(row) == keyword) return &row;
    }
    return nullptr;
}

std::vector<std::string> profileKeywordRows(bool modeTable) {
    std::vector<std::string> rows;
    for (const ProfileKeyword& row : keywords) {
        bool inModeTable = row.place == StatementPlace::modeStart || row.place == StatementPlace::mode;
        if (inModeTable != modeTable) continue;
        rows.push_back(std::string("| ") + row.forms + " | " + row.meaning + " | " + row.fallback + " |");
    }
    return rows;
}

// A mode's defaults follow from what it said: the pitch from its size and depth.
bool finishMode(ProfileParser& p) {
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

bool finishProfile(ProfileParser& p) {
    if (!p.sawAdapter) return p.fail("no 'adapter' statement");
    if (!p.totalMemorySet) p.profile.totalMemory64k = static_cast<uint16_t>(p.profile.memoryBytes / 65536);
    size_t capacity = p.profile.modeListInBlock ? modeListBlockCapacity : modeListRomCapacity;
    if (p.profile.modeList.size() + 1 > capacity) {
        return p.fail("the mode list holds at most " + std::to_string(capacity - 1) + " modes there");
    }
    return true;
}
