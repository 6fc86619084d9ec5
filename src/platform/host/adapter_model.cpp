// The test API on top of the machine.
#include "adapter_model.h"

#include "keyboard.h"
#include "running_machine.h"
#include "platform/host/model/memory_map.h"
#include "platform/host/model/power_on.h"
#include "platform/host/model/profile_parser.h"
#include "trace.h"

namespace AdapterModel {

namespace {

void powerOn(const AdapterProfile& profile) {
    resetMachine(machine(), profile);
    restartKeys({});
}

}  // namespace

bool reset(const std::string& profileName) {
    AdapterProfile profile;
    if (!builtinProfile(profileName, profile)) return false;
    powerOn(profile);
    return true;
}

bool resetWithProfileText(const std::string& text, std::string* error) {
    AdapterProfile profile;
    std::string message;
    if (!parseProfile(text, profile, message)) {
        if (error != nullptr) *error = message;
        return false;
    }
    profile.name = "profile text";
    powerOn(profile);
    return true;
}

uint16_t currentMode() { return machine().mode; }
uint8_t peekPlane(int plane, uint32_t offset) { return machine().memory.peekPlane(plane, offset); }
uint8_t peekLinear(uint32_t address) { return machine().memory.peekLinear(address); }
uint8_t latch(int plane) { return planeByte(machine().memory.latches(), plane); }
uint8_t peekFar(FarPointer address) { return peekByte(machine(), linearAddress(address)); }

DacColour dacEntry(int index) { return machine().dac.entries[index & 0xFF]; }

uint8_t paletteRegister(int index) {
    const AttributeController& attributes = machine().attributes;
    return index < paletteRegisterCount ? attributes.palette(index) : attributes.reg(AttributeRegister::Overscan);
}

uint8_t attributeRegister(AttributeRegister r) { return machine().attributes.reg(r); }
uint8_t graphicsRegister(GraphicsRegister r) { return machine().graphics.reg(r); }
uint8_t sequencerRegister(SequencerRegister r) { return machine().sequencer.reg(r); }

uint16_t windowPosition(int window) { return machine().windows[window & 1].position; }
WindowFunctionCalls windowFunctionCalls() { return machine().windowCalls; }

bool controllerBlockArrivedClear() { return machine().controllerBlockArrivedClear; }

uint32_t biosCalls(uint16_t function) {
    const auto& calls = machine().biosCalls;
    auto found = calls.find(function);
    return found == calls.end() ? 0 : found->second;
}

bool renderScreen(RgbImage& image) { return ::renderScreen(machine(), image); }

bool setKeys(const std::string& list) {
    std::vector<KeyStroke> keys;
    std::string error;
    if (!parseKeyList(list, keys, error)) return false;
    restartKeys(keys);
    return true;
}

void snapshotsTo(const std::string& directory) { ::snapshotsTo(directory); }
void traceTo(const std::string& path) { ::traceTo(path); }

}  // namespace AdapterModel
