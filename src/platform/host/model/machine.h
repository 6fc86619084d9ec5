// The whole modelled PC video subsystem in one place: the adapter's units, the BIOS's own
// memory (data area, video ROM) and what the test API counts.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "adapter_memory.h"
#include "adapter_profile.h"
#include "attribute_controller.h"
#include "dac.h"
#include "graphics_controller.h"
#include "model_view.h"
#include "sequencer.h"

// A CPU window into adapter memory: window A or B of a VESA mode, or the A000h window.
struct VideoWindow {
    uint8_t attributes = 0;  // VBE window attributes: bit 0 exists, 1 readable, 2 writable
    uint16_t segment = 0;
    uint32_t reachBytes = 0;
    uint32_t granularityBytes = 0;
    uint16_t position = 0;
};

// A window as address decoding uses it, worked out once per change of the window rather than
// at every access: the CPU addresses it covers for one kind of access and the adapter address
// of its first byte.
struct WindowRoute {
    uint32_t start = 0;
    uint32_t reachBytes = 0;  // 0 when the window is absent or refuses this access
    uint32_t base = 0;
};

struct WindowFunctionCalls {
    uint32_t performed = 0;  // calls to the BIOS's window function that moved a window
    uint32_t refused = 0;    // calls to it that the BIOS refused (no such window, too far)
    uint32_t ignored = 0;    // calls to noWindowFunctionAddress()
    uint32_t elsewhere = 0;  // calls to any other address: nothing is there
    FarPointer lastElsewhere = {0, 0};
};

constexpr uint32_t textMemoryBytes = 32 * 1024;
// The BIOS mode the machine starts in, and the program finds in force: 80x25 colour text.
constexpr uint8_t powerOnMode = 0x03;
// A VGA's text modes have 400 scan lines unless AH=12h/BL=30h chose others.
constexpr uint16_t vgaTextScanLines = 400;
constexpr uint32_t videoRomBytes = 32 * 1024;
constexpr uint16_t modeListRomOffset = 0x2EAB;
// Where the host pretends the caller's VbeInfoBlock lies when the mode list is kept in it.
constexpr FarPointer controllerBlockAddress = {0x0000, 0x9000};

struct Machine {
    AdapterProfile profile;
    VideoMemory memory;
    Sequencer sequencer;
    GraphicsController graphics;
    AttributeController attributes;
    Dac dac;
    uint8_t biosData[VideoBios::dataAreaBytes] = {};
    std::vector<uint8_t> videoRom = std::vector<uint8_t>(videoRomBytes);
    std::vector<uint8_t> textMemory = std::vector<uint8_t>(textMemoryBytes);
    uint16_t oemStringOffset = 0;

    uint16_t mode = powerOnMode;  // the BIOS mode, or the VESA mode number after 4F02h
    // The scan lines of the next text mode set (AH=12h/BL=30h), and of the text mode in
    // force; an EGA's have 350 whatever is chosen.
    uint16_t nextTextScanLines = vgaTextScanLines;
    uint16_t textScanLines = vgaTextScanLines;
    ScreenLayout screen;
    VideoWindow windows[2];
    // Derived from the windows by routeAccesses(), which every change of them calls.
    WindowRoute readRoutes[2];
    WindowRoute writeRoutes[2];
    // The window through which planar reads and writes may take the short way (memory_map.h),
    // derived by routeAccesses() too, which every change of a register they depend on calls;
    // reach 0 while they may not. A planar read answers with the byte of the Read Map Select's
    // plane, this far down in the latch word.
    WindowRoute planarReadRoute;
    WindowRoute planarWriteRoute;
    uint8_t planarReadShift = 0;
    // The segment register, times 16, of the CPU accesses that name only an offset, and its
    // distance from each planar route's start (worked out again with the routes).
    uint32_t segmentBase = 0;
    uint32_t planarReadFromSegment = 0;
    uint32_t planarWriteFromSegment = 0;
    // The plane words at each planar route's base, so that an access adds only its distance
    // from there (worked out again with the routes; null while a route is closed).
    PlaneWord* planarReadWords = nullptr;
    PlaneWord* planarWriteWords = nullptr;
    // The caller's last VbeInfoBlock, while its mode list may still be read. Forgotten at the
    // next mode set, when the block may be gone.
    const uint8_t* controllerBlock = nullptr;
    // Whether the last block given to a BIOS that writes 512 bytes was all zeros.
    bool controllerBlockArrivedClear = false;

    std::map<uint16_t, uint32_t> biosCalls;  // int 10h calls by function (AX, or AH << 8)
    WindowFunctionCalls windowCalls;
    // Where the machine tells its events (a mode set, a window moved, colours loaded), one
    // line each, when someone listens: the process around the model sets it.
    void (*trace)(const std::string& line) = nullptr;

    void called(uint16_t function) { ++biosCalls[function]; }
    void traceEvent(const std::string& line) const {
        if (trace != nullptr) trace(line);
    }

    bool hasVgaRegisters() const { return profile.base == BaseAdapter::vga; }
    Addressing addressing() const {
        return sequencer.chain4() && hasVgaRegisters() ? Addressing::chain4 : Addressing::planar;
    }
    // A card without EGA registers decodes none of their ports.
    bool decodesAdapterPorts() const { return profile.base != BaseAdapter::none; }
    // The Graphics Controller index with which an output to port 3CEh reaches the Bit Mask on
    // this card, for the planar writer's output: none (FFh, no index matches) on a card without
    // EGA registers. Set at power-on.
    uint8_t bitMaskIndexDecoded = 0xFF;
};
