// The display mode table, the adapter check and the discovery of the VESA BIOS's modes.
#include "display_mode.h"

#include "flags.h"
#include "../platform/vga_registers.h"
#include "../platform/video_bios.h"

namespace {

uint16_t naturalLine(int16_t width, uint8_t planar) {
    return static_cast<uint16_t>(planar != 0 ? (width + 7) / 8 : width);
}

uint16_t wordAt(const uint8_t* block, uint16_t offset) {
    return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

uint16_t farWordAt(FarPointer address) {
    uint8_t low = farReadByte(address);
    address.offset = static_cast<uint16_t>(address.offset + 1);
    return static_cast<uint16_t>(low | (farReadByte(address) << 8));
}

FarPointer farPointerAt(const uint8_t* block, uint16_t offset) {
    return {wordAt(block, offset), wordAt(block, static_cast<uint16_t>(offset + 2))};
}

bool isVgaCode(uint8_t code) {
    return code == VideoBios::vgaMonochromeDisplay || code == VideoBios::vgaColourDisplay;
}

// The line pitch the BIOS gives; a BytesPerScanLine shorter than the line itself (0 from
// some BIOSes) gives none, and the line is taken to be unpadded.
uint16_t lineBytes(const uint8_t* info, int16_t width, uint8_t planar) {
    uint16_t given = wordAt(info, Vbe::bytesPerScanLine);
    uint16_t natural = naturalLine(width, planar);
    return given > natural ? given : natural;
}

// A plane with its padded lines must still fit the one window the planar fill writes through.
bool planeFitsWindow(const uint8_t* info) {
    int16_t width = static_cast<int16_t>(wordAt(info, Vbe::xResolution));
    uint32_t plane = static_cast<uint32_t>(lineBytes(info, width, 4)) * wordAt(info, Vbe::yResolution);
    return plane <= 0xFFFF;
}

// The viewer draws in 4-plane 16-colour modes whose plane fits one window, and in packed
// 256-colour modes. Extended information, which every admitted mode has, gives the pitch.
bool isDrawable(const uint8_t* info) {
    uint16_t attributes = wordAt(info, Vbe::modeAttributes);
    if ((attributes & Vbe::attributesRequired) != Vbe::attributesRequired) return false;
    if ((attributes & Vbe::attributeExtendedInfo) == 0) return false;
    if (info[Vbe::numberOfBanks] != 1) return false;
    uint8_t planes = info[Vbe::numberOfPlanes];
    uint8_t bits = info[Vbe::bitsPerPixel];
    switch (info[Vbe::memoryModel]) {
        case Vbe::memoryModelPlanar: {
            uint32_t pixels = static_cast<uint32_t>(wordAt(info, Vbe::xResolution)) *
                              wordAt(info, Vbe::yResolution);
            return planes == 4 && bits == 4 && pixels / 1024 <= wordAt(info, Vbe::winSize) &&
                   planeFitsWindow(info);
        }
        case Vbe::memoryModelPacked:
            return planes == 1 && bits == 8;
        default:
            return false;
    }
}

DisplayMode* appendMode(uint16_t modeNumber, const uint8_t* info) {
    DisplayMode& row = modeTable[modeCount++];
    row.modeNumber = modeNumber;
    row.width = static_cast<int16_t>(wordAt(info, Vbe::xResolution));
    row.height = static_cast<int16_t>(wordAt(info, Vbe::yResolution));
    row.planar = info[Vbe::memoryModel] == Vbe::memoryModelPlanar ? 4 : 0;
    return &row;
}

// The window of a packed mode moves bank by bank: a real-mode program can use it with a
// granularity of a power of two up to 64 KB and a size of whole granules up to the 64 KB a
// segment reaches. Any other layout (a granularity of 0 or 48, a size of 0, of 128 or below
// the granularity) gives no bank step that places bank n at n times the window's size, and
// would draw a wrong picture: such a mode is passed over, and a row it would have completed
// stays as it was. A planar mode admitted here has its whole plane in bank 0, which only a
// granularity of 0 leaves without a window position.
bool hasUsableWindow(const uint8_t* info) {
    uint16_t sizeKb = wordAt(info, Vbe::winSize);
    uint16_t granularityKb = wordAt(info, Vbe::winGranularity);
    if (granularityKb == 0) return false;
    if (info[Vbe::memoryModel] == Vbe::memoryModelPlanar) return true;
    if (granularityKb > Vbe::largestWindowKb || (granularityKb & (granularityKb - 1)) != 0) return false;
    if (sizeKb < granularityKb || sizeKb > Vbe::largestWindowKb) return false;
    return sizeKb % granularityKb == 0;
}

void takeWindow(DisplayMode& row, const uint8_t* info) {
    uint16_t sizeKb = wordAt(info, Vbe::winSize);
    row.pixelCount = static_cast<int32_t>(row.width) * row.height;
    row.bankSize = static_cast<uint32_t>(sizeKb) * 1024;
    row.bankStep = static_cast<uint16_t>(sizeKb / wordAt(info, Vbe::winGranularity));
    row.bytesPerLine = lineBytes(info, row.width, row.planar);
    if ((info[Vbe::winAAttributes] & Vbe::windowWritable) != 0) {
        row.windowNumber = 0;
        row.windowSegment = wordAt(info, Vbe::winASegment);
    } else if ((info[Vbe::winBAttributes] & Vbe::windowWritable) != 0) {
        row.windowNumber = 1;
        row.windowSegment = wordAt(info, Vbe::winBSegment);
    } else {
        row.bankSize = 0;
    }
    row.windowFunction = farPointerAt(info, Vbe::winFuncPtr);
}

void addVesaMode(uint16_t modeNumber) {
    uint8_t info[Vbe::infoBlockSize];
    if (vesaGetModeInfo(modeNumber, info) != Vbe::statusOk) return;
    if (!isDrawable(info) || !hasUsableWindow(info)) return;
    DisplayMode* row = findModeEntry(modeNumber);
    if (row == nullptr) row = appendMode(modeNumber, info);
    takeWindow(*row, info);
}

// The rows the table starts with: the standard modes, whose window is the whole plane or
// screen at A000h, and the VESA modes, which discovery completes. Filled by a loop at start,
// as eleven initialised rows would cost more bytes in the DOS program than this.
struct BuiltInMode {
    int16_t width;
    int16_t height;
    uint16_t modeNumber;
    uint8_t planar;
};

constexpr BuiltInMode builtInModes[builtInModeCount] = {
    {320, 200, 0x13, 0},   {640, 350, 0x10, 4},   {640, 480, 0x12, 4},
    {640, 400, 0x100, 0},  {640, 480, 0x101, 0},  {800, 600, 0x102, 4},
    {800, 600, 0x103, 0},  {1024, 768, 0x104, 4}, {1024, 768, 0x105, 0},
    {1280, 1024, 0x106, 4}, {1280, 1024, 0x107, 0},
};

bool fillBuiltInModes(DisplayMode* table) {
    for (int16_t i = 0; i < builtInModeCount; ++i) {
        const BuiltInMode& mode = builtInModes[i];
        DisplayMode& row = table[i];
        row.width = mode.width;
        row.height = mode.height;
        row.modeNumber = mode.modeNumber;
        row.planar = mode.planar;
        if (i < firstVesaRow) {
            row.bytesPerLine = naturalLine(mode.width, mode.planar);
            row.pixelCount = static_cast<int32_t>(mode.width) * mode.height;
            row.bankSize = static_cast<uint32_t>(row.bytesPerLine) * mode.height;
            row.windowSegment = graphicsWindowSegment;
            row.windowFunction = noWindowFunctionAddress();
        }
    }
    return true;
}

}  // namespace

DisplayMode modeTable[modeTableSize];
int16_t modeCount = builtInModeCount;

namespace {
const bool builtInModesFilled = fillBuiltInModes(modeTable);
}  // namespace

int16_t detectAdapter() {
    DisplayCombination combination = biosReadDisplayCombination();
    if (combination.al == VideoBios::displayCombinationSupported &&
        (isVgaCode(combination.activeCode) || isVgaCode(combination.alternateCode))) {
        return 1;
    }
    if (biosGetEgaInfo() == VideoBios::getEgaInfo) return 0;
    uint8_t info = farReadByte({VideoBios::egaInfoOffset, VideoBios::dataAreaSegment});
    if ((info & VideoBios::egaInfoMemoryAndMonitor) != VideoBios::egaInfo256kColour) return 0;
    egaFlag = 1;
    return 1;
}

DisplayMode* findModeEntry(uint16_t modeNumber) {
    for (int16_t i = 0; i < modeCount; ++i) {
        if (modeTable[i].modeNumber == modeNumber) return &modeTable[i];
    }
    return nullptr;
}

int16_t discoverVesaModes() {
    if (detectAdapter() == 0) return 0;
    if (skipVesa != 0 || egaFlag != 0) return 1;
    // Cleared, so that no stale bytes pass for a 'VBE2' signature or a field the BIOS left.
    uint8_t controller[Vbe::controllerBlockSize];
    memset(controller, 0, sizeof controller);
    if (vesaGetControllerInfo(controller) != Vbe::statusOk) return 1;
    FarPointer list = farPointerAt(controller, Vbe::videoModePtr);
    for (;; list.offset = static_cast<uint16_t>(list.offset + 2)) {
        uint16_t modeNumber = farWordAt(list);
        if (modeNumber == Vbe::endOfModeList || modeCount >= modeTableSize) break;
        addVesaMode(modeNumber);
    }
    return 1;
}
