// The test API of the adapter model: put the machine in a known state, then look at it
// without disturbing it. Looking never loads latches or counts a BIOS call.
//
//   AdapterModel::reset("vga");                      // a fresh card in text mode 3
//   biosSetVideoMode(0x13);                          // the program's own calls
//   EXPECT_EQ(AdapterModel::peekLinear(0), 7);
#pragma once

#include <stdint.h>

#include <string>

#include "platform/platform.h"
#include "platform/vga_registers.h"

#include "platform/host/model/dac.h"
#include "platform/host/model/machine.h"
#include "platform/host/monitor/screen_render.h"

namespace AdapterModel {

// Power-on with a built-in adapter (builtinProfileNames()). Mode 3, counters
// zero, key waits started over with no keys given. False (nothing changed) for another name.
bool reset(const std::string& profileName);
// The same with the text of a profile file (see model/PROFILES.md); false with the parser's line.
bool resetWithProfileText(const std::string& text, std::string* error);

// The mode in force: a BIOS mode, or the VESA mode number after 4F02h.
uint16_t currentMode();

// Adapter memory: one plane's byte at a plane offset, or the chained/linear byte view that
// mode 13h and the VESA 256-colour modes show.
uint8_t peekPlane(int plane, uint32_t offset);
uint8_t peekLinear(uint32_t address);
uint8_t latch(int plane);
// What a CPU read at this address would answer, without loading the latches.
uint8_t peekFar(FarPointer address);

DacColour dacEntry(int index);
// Palette registers 0-15; 16 is the overscan register.
uint8_t paletteRegister(int index);
uint8_t attributeRegister(AttributeRegister r);
uint8_t graphicsRegister(GraphicsRegister r);
uint8_t sequencerRegister(SequencerRegister r);

// Window 0 (A) or 1 (B), in granularity units.
uint16_t windowPosition(int window);
WindowFunctionCalls windowFunctionCalls();
// Whether the last VbeInfoBlock given to a BIOS that writes 512 bytes came all zeros.
bool controllerBlockArrivedClear();
// Interrupt 10h calls by function: VideoBios::setVideoMode, Vbe::windowControl, ...
uint32_t biosCalls(uint16_t function);

// The screen as a snapshot shows it; false in text mode.
bool renderScreen(RgbImage& image);

// The keys the next key waits take, as GIFVIEW_KEYS gives them; false for a bad list.
bool setKeys(const std::string& list);
// Writes the key waits' snapshots as DIR/NNNN.png from now on; empty stops them.
void snapshotsTo(const std::string& directory);
// Appends the trace to this file from now on; empty stops it.
void traceTo(const std::string& path);

}  // namespace AdapterModel
