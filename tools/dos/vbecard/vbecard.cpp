// VBECARD.COM: what the video BIOS answers, written on standard output as an adapter profile
// of the Linux program (src/platform/host/model/PROFILES.md), so that a card a user has can
// be run on the model: VBECARD > CARD.PRO, then GIFVIEW_ADAPTER=CARD.PRO gifview FILE.
//
// It asks what GIFVIEW.COM asks, in the same way: the display combination (1A00h), the EGA
// information (12h/10h) and the BIOS data area byte 0040:0087, then the VESA controller
// block (4F00h, into a cleared block) and each listed mode's ModeInfoBlock (4F01h). It sets
// no mode and writes nothing to the card, so the screen stays as it was. What the profile has
// no statement for goes into comments, with the blocks' bytes.
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/include/string.h"
#include "platform/host/model/adapter_registers.h"
#include "platform/platform.h"
#include "platform/vga_registers.h"
#include "platform/video_bios.h"
#include "report_text.h"

namespace {

constexpr size_t longestModeList = 256;    // entries read before a list without end mark is cut
constexpr size_t modesInBlockCapacity = 110;  // what the model keeps in the caller's block
constexpr uint32_t largestMemoryKb = 4096;    // the most adapter memory the model has
constexpr uint32_t smallestVgaMemoryKb = 256;
constexpr uint8_t presetByte = 0xCC;          // shows which bytes of a block the BIOS wrote
constexpr uint16_t oemStringLongest = 120;
constexpr uint16_t dumpedModeBytes = 0x50;    // the fields of VBE 1.2 to 3.0; then reserved

const char noAdapterMessage[] = "No VGA or EGA adapter found\n";
const char usageMessage[] = "Usage: VBECARD > CARD.PRO\n";
const char writeFailedMessage[] = "Cannot write the report\n";

uint8_t controller[Vbe::controllerBlockSize];
uint8_t modeInfo[Vbe::infoBlockSize];
uint16_t modeList[longestModeList];
size_t modeListLength = 0;
bool modeListCut = false;

uint16_t wordAt(const uint8_t* block, uint16_t at) {
    return static_cast<uint16_t>(block[at] | block[at + 1] << 8);
}

FarPointer pointerAt(const uint8_t* block, uint16_t at) {
    return FarPointer{wordAt(block, at), wordAt(block, static_cast<uint16_t>(at + 2))};
}

uint16_t farWord(FarPointer p) {
    uint8_t low = farReadByte(p);
    p.offset = static_cast<uint16_t>(p.offset + 1);
    return static_cast<uint16_t>(low | farReadByte(p) << 8);
}

uint16_t dataSegment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

bool sameAddress(FarPointer a, FarPointer b) { return a.segment == b.segment && a.offset == b.offset; }

void writePointer(ReportText& out, FarPointer p) { out.hex(p.segment, 4).text(":").hex(p.offset, 4); }

// "# 0000: 9B 00 07 ..." sixteen bytes a line.
void writeBytes(ReportText& out, const uint8_t* block, uint16_t count) {
    for (uint16_t line = 0; line < count; line = static_cast<uint16_t>(line + 16)) {
        out.text("#   ").hex(line, 4).text(":");
        for (uint16_t i = line; i < line + 16 && i < count; ++i) out.blank().hex(block[i], 2);
        out.endLine();
    }
}

// --- The adapter checks -------------------------------------------------------------------

struct AdapterAnswers {
    DisplayCombination combination;
    uint8_t egaInfoBl;
    uint8_t egaInfoByte;  // 0040:0087
    bool vga;
    bool ega;
};

bool isVgaCode(uint8_t code) {
    return code == VideoBios::vgaMonochromeDisplay || code == VideoBios::vgaColourDisplay;
}

// As the viewer decides: a VGA by 1A00h, else an EGA by 12h/10h.
AdapterAnswers askAdapter() {
    AdapterAnswers a{};
    a.combination = biosReadDisplayCombination();
    a.vga = a.combination.al == VideoBios::displayCombinationSupported &&
            (isVgaCode(a.combination.activeCode) || isVgaCode(a.combination.alternateCode));
    a.egaInfoBl = biosGetEgaInfo();
    a.egaInfoByte = farReadByte({VideoBios::egaInfoOffset, VideoBios::dataAreaSegment});
    a.ega = !a.vga && a.egaInfoBl != VideoBios::getEgaInfo;
    return a;
}

void writeAdapter(ReportText& out, const AdapterAnswers& a) {
    out.text("# 1A00h: AL=").hex(a.combination.al, 2).text(" BL=").hex(a.combination.activeCode, 2)
        .text(" BH=").hex(a.combination.alternateCode, 2).endLine();
    out.text("# 12h/BL=10h: BL=").hex(a.egaInfoBl, 2).endLine();
    out.text("# 0040:0087: ").hex(a.egaInfoByte, 2).endLine();
    out.text(a.vga ? "adapter vga" : "adapter ega").endLine();
    bool mono = a.vga ? a.combination.activeCode == VideoBios::vgaMonochromeDisplay
                      : (a.egaInfoByte & VideoBios::egaInfoMonochrome) != 0;
    out.text(mono ? "monitor mono" : "monitor colour").endLine();
}

// An EGA's memory as the viewer reads it, from 0040:0087 bits 6-5: 64, 128, 192 or 256 KB.
// The model takes only powers of two: 192 KB is written as 128, which the viewer refuses
// alike.
uint32_t egaMemoryKb(const AdapterAnswers& a) {
    static const uint16_t kb[4] = {64, 128, 128, 256};
    return kb[(a.egaInfoByte >> VideoBios::egaInfoMemoryShift) & 3];
}

// --- The VESA BIOS ------------------------------------------------------------------------

// 4F00h into a cleared block, as the viewer asks; the mode list copied out at once, as a
// BIOS may keep it in the block. Gives AX.
uint16_t askController() {
    memset(controller, 0, sizeof controller);
    uint16_t status = vesaGetControllerInfo(controller);
    if (status != Vbe::statusOk) return status;
    FarPointer list = pointerAt(controller, Vbe::videoModePtr);
    for (;; list.offset = static_cast<uint16_t>(list.offset + 2)) {
        uint16_t number = farWord(list);
        if (number == Vbe::endOfModeList) break;
        if (modeListLength == longestModeList) {
            modeListCut = true;
            break;
        }
        modeList[modeListLength++] = number;
    }
    return status;
}

bool modeListInBlock() {
    FarPointer list = pointerAt(controller, Vbe::videoModePtr);
    uint16_t start = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(controller));
    return list.segment == dataSegment() && list.offset >= start &&
           list.offset < start + Vbe::controllerBlockSize;
}

// A second 4F00h into a block of preset bytes tells whether the BIOS writes all 512 bytes.
bool writesWholeBlock() {
    static uint8_t probe[Vbe::controllerBlockSize];
    memset(probe, presetByte, sizeof probe);
    vesaGetControllerInfo(probe);
    for (uint16_t i = 256; i < Vbe::controllerBlockSize; ++i) {
        if (probe[i] != presetByte) return true;
    }
    return false;
}

void writeOemString(ReportText& out) {
    FarPointer p = pointerAt(controller, Vbe::oemStringPtr);
    out.text("oem ");
    char one[2] = {0, 0};
    for (uint16_t i = 0; i < oemStringLongest; ++i, p.offset = static_cast<uint16_t>(p.offset + 1)) {
        uint8_t c = farReadByte(p);
        if (c == 0) break;
        // A comment sign or a control character would cut the line short.
        one[0] = c < 0x20 || c > 0x7E || c == '#' ? '?' : static_cast<char>(c);
        out.text(one);
    }
    out.endLine();
}

bool firstTime(size_t index) {
    for (size_t i = 0; i < index; ++i) {
        if (modeList[i] == modeList[index]) return false;
    }
    return true;
}

// What the model needs of a mode: its screen, every plane counted.
uint32_t modeBytes(const uint8_t* info) {
    uint8_t planes = info[Vbe::numberOfPlanes];
    return static_cast<uint32_t>(wordAt(info, Vbe::bytesPerScanLine)) *
           wordAt(info, Vbe::yResolution) * (planes > 1 ? planes : 1);
}

uint16_t askMode(uint16_t number) {
    memset(modeInfo, 0, sizeof modeInfo);
    return vesaGetModeInfo(number, modeInfo);
}

struct ModeSummary {
    uint32_t largestBytes = 0;  // of the modes the model can hold
    FarPointer windowFunction = {0, 0};
};

// A first pass over the modes, for what the card's statements need before them.
ModeSummary summariseModes() {
    ModeSummary s;
    for (size_t i = 0; i < modeListLength; ++i) {
        if (!firstTime(i) || askMode(modeList[i]) != Vbe::statusOk) continue;
        uint32_t bytes = modeBytes(modeInfo);
        if (bytes <= largestMemoryKb * 1024 && bytes > s.largestBytes) s.largestBytes = bytes;
        FarPointer function = pointerAt(modeInfo, Vbe::winFuncPtr);
        if (isNullFarPointer(s.windowFunction)) s.windowFunction = function;
    }
    return s;
}

// The smallest power of two the model takes that holds what the BIOS reports and every mode.
uint32_t memoryKb(const ModeSummary& s) {
    uint32_t wanted = static_cast<uint32_t>(wordAt(controller, Vbe::totalMemory)) * 64;
    uint32_t largest = (s.largestBytes + 1023) / 1024;
    if (largest > wanted) wanted = largest;
    uint32_t kb = smallestVgaMemoryKb;
    while (kb < wanted && kb < largestMemoryKb) kb *= 2;
    return kb;
}

void writeModeList(ReportText& out) {
    for (size_t i = 0; i < modeListLength; ++i) {
        out.text(i % 16 == 0 ? "modes" : "").blank().hex(modeList[i], 3);
        if (i % 16 == 15 || i + 1 == modeListLength) out.endLine();
    }
    if (modeListCut) out.text("# the list had no end mark within 256 modes: cut there").endLine();
}

void writeController(ReportText& out, const ModeSummary& s) {
    out.text("memory ").decimal(memoryKb(s)).endLine();
    out.text("version ").hex(wordAt(controller, Vbe::vbeVersion), 4).endLine();
    out.text("total-memory ").decimal(wordAt(controller, Vbe::totalMemory)).endLine();
    writeOemString(out);
    FarPointer list = pointerAt(controller, Vbe::videoModePtr);
    bool inBlock = modeListInBlock() && modeListLength < modesInBlockCapacity;
    out.text("# VideoModePtr ");
    writePointer(out, list);
    out.text(inBlock ? ", in the caller's block" : "").endLine();
    out.text(inBlock ? "mode-list block" : "mode-list rom").endLine();
    bool wholeBlock = writesWholeBlock();
    out.text(wholeBlock ? "controller-block 512" : "controller-block 256").endLine();
    writeModeList(out);
    if (!isNullFarPointer(s.windowFunction)) {
        out.text("window-function ");
        writePointer(out, s.windowFunction);
        out.endLine();
    }
    out.text("# the VbeInfoBlock as 4F00h wrote it into a cleared block:").endLine();
    writeBytes(out, controller, wholeBlock ? Vbe::controllerBlockSize : Vbe::controllerBlockSize / 2);
}

void writeFunction(ReportText& out, FarPointer function, FarPointer bios) {
    out.text("  function ");
    if (isNullFarPointer(function)) {
        out.text("none");
    } else if (sameAddress(function, bios)) {
        out.text("bios");
    } else {
        writePointer(out, function);
    }
    out.endLine();
}

void writeModeFields(ReportText& out, const uint8_t* info, FarPointer bios, const char* lead) {
    out.text(lead).text("attributes ").hex(wordAt(info, Vbe::modeAttributes), 4).endLine();
    out.text(lead).text("window-a ").hex(info[Vbe::winAAttributes], 2).blank()
        .hex(wordAt(info, Vbe::winASegment), 4).endLine();
    out.text(lead).text("window-b ").hex(info[Vbe::winBAttributes], 2).blank()
        .hex(wordAt(info, Vbe::winBSegment), 4).endLine();
    out.text(lead).text("granularity ").decimal(wordAt(info, Vbe::winGranularity)).endLine();
    out.text(lead).text("window-size ").decimal(wordAt(info, Vbe::winSize)).endLine();
    if (*lead == '#') {
        out.text("#");
    }
    writeFunction(out, pointerAt(info, Vbe::winFuncPtr), bios);
    out.text(lead).text("resolution ").decimal(wordAt(info, Vbe::xResolution)).blank()
        .decimal(wordAt(info, Vbe::yResolution)).endLine();
    out.text(lead).text("pitch ").decimal(wordAt(info, Vbe::bytesPerScanLine)).endLine();
    out.text(lead).text("planes ").decimal(info[Vbe::numberOfPlanes]).endLine();
    out.text(lead).text("bits ").decimal(info[Vbe::bitsPerPixel]).endLine();
    out.text(lead).text("banks ").decimal(info[Vbe::numberOfBanks]).endLine();
    out.text(lead).text("model ").decimal(info[Vbe::memoryModel]).endLine();
    out.text(lead).text("char-size ").decimal(info[Vbe::xCharSize]).blank()
        .decimal(info[Vbe::yCharSize]).endLine();
    out.text(lead).text("bank-size ").decimal(info[Vbe::bankSize]).endLine();
    out.text(lead).text("pages ").decimal(info[Vbe::numberOfImagePages]).endLine();
}

void writeMode(ReportText& out, uint16_t number, FarPointer bios) {
    uint16_t status = askMode(number);
    if (status != Vbe::statusOk) {
        out.text("mode ").hex(number, 3).endLine();
        out.text("  status ").hex(status, 4).endLine();
        out.text("  resolution 0 0  # 4F01h failed: no block").endLine();
        return;
    }
    // The model holds at most 4 MB: a larger mode is kept as comments, and 4F01h fails there.
    bool fits = modeBytes(modeInfo) <= largestMemoryKb * 1024;
    if (!fits) out.text("# needs more than the model's 4096 KB:").endLine();
    out.text(fits ? "" : "# ").text("mode ").hex(number, 3).endLine();
    writeModeFields(out, modeInfo, bios, fits ? "  " : "#   ");
    writeBytes(out, modeInfo, dumpedModeBytes);
}

void writeVesa(ReportText& out) {
    uint16_t status = askController();
    if (status == Vbe::getControllerInfo) {
        out.text("vesa none").endLine();
        return;
    }
    out.text("vesa ").hex(status, 4).endLine();
    if (status != Vbe::statusOk) return;
    ModeSummary summary = summariseModes();
    writeController(out, summary);
    out.text("# position-mask: not measured, as that needs a mode set").endLine();
    for (size_t i = 0; i < modeListLength; ++i) {
        if (firstTime(i)) writeMode(out, modeList[i], summary.windowFunction);
    }
}

int fail(const char* message) {
    platformWriteError(message, strlen(message));
    return 1;
}

}  // namespace

int main(int argc, char**) {
    if (argc > 1) return fail(usageMessage);
    AdapterAnswers adapter = askAdapter();
    if (!adapter.vga && !adapter.ega) return fail(noAdapterMessage);
    ReportText out;
    out.text("# VBECARD: what this card's video BIOS answers, as a gifview adapter profile").endLine();
    writeAdapter(out, adapter);
    if (adapter.vga) {
        writeVesa(out);
    } else {
        // The viewer never asks an EGA for VESA modes.
        out.text("memory ").decimal(egaMemoryKb(adapter)).endLine();
        out.text("vesa none").endLine();
    }
    return out.finish() ? 0 : fail(writeFailedMessage);
}
