// The standard modes the model knows and the register values a mode set leaves.
#include "mode_set.h"

#include <algorithm>

#include "default_palettes.h"
#include "memory_map.h"

namespace {

enum class Colours { ega16, vga256 };

// Everything a mode set programs, from the BIOS's tables or a ModeInfoBlock.
struct ModeSetup {
    uint16_t number;
    ScreenLayout screen;
    uint8_t memoryMode;        // Sequencer Memory Mode: 06h planar, 0Eh chain-4, 02h text
    uint8_t mapMask;
    uint8_t graphicsMode;      // 40h: 256-colour shift mode
    uint8_t miscellaneous;     // memory map A000h 64 KB (05h) or B800h text (0Eh)
    uint8_t modeControl;       // Attribute Mode Control: 01h graphics, 41h 8-bit pixels, 0Ch text
    Colours colours;
    uint8_t columns;
    uint8_t biosModeByte;      // what 0040:0049 and AH=0Fh report
    VideoWindow windowA;
    VideoWindow windowB;
};

constexpr VideoWindow graphicsWindow = {0x07, graphicsWindowSegment, 0x10000, 0x10000, 0};
constexpr VideoWindow noWindow = {};

ScreenLayout layout(ScreenKind kind, uint16_t width, uint16_t height, uint16_t pitch, uint8_t bits) {
    ScreenLayout screen;
    screen.kind = kind;
    screen.width = width;
    screen.height = height;
    screen.pitchBytes = pitch;
    screen.bitsPerPixel = bits;
    return screen;
}

struct StandardMode {
    uint8_t number;
    ScreenKind kind;
    uint16_t width, height, pitchBytes;
    uint8_t bitsPerPixel;
    BaseAdapter needs;  // the least card that has the mode
    uint8_t memoryMode, mapMask, graphicsMode, miscellaneous, modeControl;
    Colours colours;
    uint8_t columns;
};

// The BIOS modes the model knows. Text mode 3 keeps its characters apart from the planes.
constexpr StandardMode standardModes[] = {
    // mode kind               width height pitch bits needs             mem   map   gfx   misc  attr  colours         cols
    {0x03, ScreenKind::text,     80,   25,  160,  4,  BaseAdapter::none, 0x02, 0x03, 0x10, 0x0E, 0x0C, Colours::ega16,  80},
    {0x10, ScreenKind::planar,  640,  350,   80,  4,  BaseAdapter::ega,  0x06, 0x0F, 0x00, 0x05, 0x01, Colours::ega16,  80},
    {0x12, ScreenKind::planar,  640,  480,   80,  4,  BaseAdapter::vga,  0x06, 0x0F, 0x00, 0x05, 0x01, Colours::ega16,  80},
    {0x13, ScreenKind::packed,  320,  200,  320,  8,  BaseAdapter::vga,  0x0E, 0x0F, 0x40, 0x05, 0x41, Colours::vga256, 40},
};

const StandardMode* findStandardMode(uint8_t number) {
    for (const StandardMode& mode : standardModes) {
        if (mode.number == number) return &mode;
    }
    return nullptr;
}

ModeSetup standardSetup(const StandardMode& row) {
    bool graphics = row.kind != ScreenKind::text;
    return {row.number, layout(row.kind, row.width, row.height, row.pitchBytes, row.bitsPerPixel),
            row.memoryMode, row.mapMask, row.graphicsMode, row.miscellaneous,
            row.modeControl, row.colours, row.columns, row.number,
            graphics ? graphicsWindow : noWindow, noWindow};
}

ScreenKind vesaScreenKind(const VesaModeInfo& info) {
    if (info.memoryModel == Vbe::memoryModelPlanar && info.planes == 4) return ScreenKind::planar;
    if (info.memoryModel == Vbe::memoryModelPacked && info.bitsPerPixel == 8) return ScreenKind::packed;
    if (info.memoryModel == Vbe::memoryModelDirect && info.bitsPerPixel >= 15) return ScreenKind::direct;
    return ScreenKind::unsupported;
}

// A window reaches at most 64 KB of the real-mode address space, and no more than its size.
VideoWindow vesaWindow(uint8_t attributes, uint16_t segment, const VesaModeInfo& info) {
    uint32_t sizeKb = std::min<uint32_t>(info.windowSizeKb, 64);
    return {attributes, segment, sizeKb * 1024, static_cast<uint32_t>(info.granularityKb) * 1024, 0};
}

// VESA 256-colour and direct modes show memory as the chained byte view; planar modes keep
// the planes. AH=0Fh then reports the mode as DOSBox's S3 BIOS does: the number less 98h.
ModeSetup vesaMode(const VesaModeInfo& info) {
    ScreenKind kind = vesaScreenKind(info);
    ScreenLayout screen = layout(kind, info.width, info.height, info.bytesPerScanLine, info.bitsPerPixel);
    std::copy(info.colourMasks, info.colourMasks + 8, screen.colourMasks);
    bool planar = kind == ScreenKind::planar;
    return {info.number, screen, static_cast<uint8_t>(planar ? 0x06 : 0x0E), 0x0F,
            static_cast<uint8_t>(planar ? 0x00 : 0x40), 0x05, static_cast<uint8_t>(planar ? 0x01 : 0x41),
            planar ? Colours::ega16 : Colours::vga256, static_cast<uint8_t>(info.width / 8),
            static_cast<uint8_t>(info.number - 0x98),
            vesaWindow(info.winAAttributes, info.segmentA, info),
            vesaWindow(info.winBAttributes, info.segmentB, info)};
}

void resetSequencer(Sequencer& sequencer, const ModeSetup& setup) {
    sequencer = Sequencer();
    sequencer.set(SequencerRegister::Reset, 0x03);
    sequencer.set(SequencerRegister::ClockingMode, 0x01);
    sequencer.set(SequencerRegister::MapMask, setup.mapMask);
    sequencer.set(SequencerRegister::MemoryMode, setup.memoryMode);
}

// Write mode 0, read mode 0, no set/reset, rotate 0 with replace, bit mask FFh.
void resetGraphics(GraphicsController& graphics, const ModeSetup& setup) {
    graphics = GraphicsController();
    graphics.set(GraphicsRegister::GraphicsMode, setup.graphicsMode);
    graphics.set(GraphicsRegister::Miscellaneous, setup.miscellaneous);
    graphics.set(GraphicsRegister::ColorDontCare, 0x0F);
    graphics.set(GraphicsRegister::BitMask, 0xFF);
}

void loadColours(Machine& m, const ModeSetup& setup) {
    m.attributes = AttributeController();
    for (int i = 0; i < paletteRegisterCount; ++i) {
        m.attributes.setPalette(i, setup.colours == Colours::ega16 ? egaDefaultPaletteRegisters[i]
                                                                   : static_cast<uint8_t>(i));
    }
    m.attributes.set(AttributeRegister::ModeControl, setup.modeControl);
    m.attributes.set(AttributeRegister::ColorPlaneEnable, 0x0F);
    if (!m.hasVgaRegisters()) return;
    m.dac = Dac();
    for (int i = 0; i < dacEntryCount; ++i) {
        if (setup.colours == Colours::vga256) {
            m.dac.entries[i] = vgaDefaultColour(i);
        } else if (i < 64) {
            m.dac.entries[i] = egaColourAsDac(static_cast<uint8_t>(i));
        }
    }
}

void clearMemory(Machine& m, const ModeSetup& setup) {
    if (setup.screen.kind != ScreenKind::text) {
        m.memory.clear();
        return;
    }
    for (uint32_t i = 0; i < textMemoryBytes; i += 2) {
        m.textMemory[i] = ' ';
        m.textMemory[i + 1] = 0x07;
    }
}

// A text mode set gives 25 rows in the font that fills its scan lines: 8x16 in 400, 8x14 in
// 350, 8x8 in 200.
void setTextScanLines(Machine& m) {
    m.textScanLines = m.hasVgaRegisters() ? m.nextTextScanLines : m.profile.base == BaseAdapter::ega ? 350 : 200;
    uint8_t fontHeight = static_cast<uint8_t>(m.textScanLines / 25);
    m.biosData[VideoBios::textRowsLessOneOffset] = 24;
    m.biosData[VideoBios::characterHeightOffset] = fontHeight;
}

// Every page's cursor home, as the BIOS leaves them after a mode set.
void homeCursors(Machine& m) {
    for (int i = 0; i < VideoBios::cursorPositionsBytes; ++i) m.biosData[VideoBios::cursorPositionsOffset + i] = 0;
}

void applyMode(Machine& m, const ModeSetup& setup, bool clear) {
    m.mode = setup.number;
    m.screen = setup.screen;
    m.windows[0] = setup.windowA;
    m.windows[1] = setup.windowB;
    m.controllerBlock = nullptr;
    resetSequencer(m.sequencer, setup);
    resetGraphics(m.graphics, setup);
    routeAccesses(m);
    loadColours(m, setup);
    if (clear) clearMemory(m, setup);
    m.biosData[VideoBios::modeByteOffset] = setup.biosModeByte;
    m.biosData[VideoBios::columnsOffset] = setup.columns;
    homeCursors(m);
    if (setup.screen.kind == ScreenKind::text) setTextScanLines(m);
    m.biosData[VideoBios::egaInfoOffset] =
        static_cast<uint8_t>(egaInfoByte(m.profile) | (clear ? 0 : VideoBios::egaInfoDontClear));
}

}  // namespace

bool setStandardMode(Machine& m, uint8_t al) {
    const StandardMode* row = findStandardMode(al & 0x7F);
    if (row == nullptr || static_cast<int>(m.profile.base) < static_cast<int>(row->needs)) return false;
    applyMode(m, standardSetup(*row), (al & VideoBios::dontClearMemory) == 0);
    return true;
}

bool setVesaMode(Machine& m, uint16_t modeNumber, bool clearMemory) {
    const VesaModeInfo* info = m.profile.findMode(modeNumber);
    if (info == nullptr || info->status != Vbe::statusOk || (info->attributes & 1) == 0) return false;
    applyMode(m, vesaMode(*info), clearMemory);
    return true;
}
