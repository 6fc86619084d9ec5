// The built-in adapters, each as the DOSBox machine it stands for answers.
#include "adapter_profile.h"

#include "adapter_registers.h"

const VesaModeInfo* AdapterProfile::findMode(uint16_t number) const {
    for (const VesaModeInfo& mode : modes) {
        if (mode.number == number) return &mode;
    }
    return nullptr;
}

uint8_t egaMemoryCode(const AdapterProfile& profile) {
    uint32_t blocks = profile.memoryBytes / (64 * 1024);
    return static_cast<uint8_t>(blocks >= 4 ? 3 : (blocks == 0 ? 0 : blocks - 1));
}

uint8_t egaInfoByte(const AdapterProfile& profile) {
    return static_cast<uint8_t>((egaMemoryCode(profile) << VideoBios::egaInfoMemoryShift) |
                                (profile.monochrome ? VideoBios::egaInfoMonochrome : 0));
}

namespace {

AdapterProfile baseProfile(const char* name, BaseAdapter base, uint32_t memoryKb) {
    AdapterProfile profile;
    profile.name = name;
    profile.base = base;
    profile.memoryBytes = memoryKb * 1024;
    return profile;
}

// DOSBox's svga_s3: a Trio64 with 2 MB and its VBE 2.0 BIOS. The bank register is eight bits
// wide, so 4F05h keeps only DL.
AdapterProfile s3Trio() {
    AdapterProfile profile = baseProfile(defaultAdapterName, BaseAdapter::vga, 2048);
    profile.vesa = true;
    profile.totalMemory64k = 32;
    profile.oemString = "S3 Incorporated. Trio64";
    profile.windowPositionMask = 0x00FF;
    addS3TrioModes(profile);
    return profile;
}

AdapterProfile vga() { return baseProfile("vga", BaseAdapter::vga, 256); }
AdapterProfile ega() { return baseProfile("ega", BaseAdapter::ega, 256); }
AdapterProfile ega128() { return baseProfile("ega128", BaseAdapter::ega, 128); }

AdapterProfile egaMono() {
    AdapterProfile profile = baseProfile("ega-mono", BaseAdapter::ega, 256);
    profile.monochrome = true;
    return profile;
}

AdapterProfile noAdapter() { return baseProfile("none", BaseAdapter::none, 256); }

struct BuiltinAdapter {
    const char* name;
    AdapterProfile (*make)();
};

// The default first.
const BuiltinAdapter builtinAdapters[] = {
    {defaultAdapterName, s3Trio}, {"vga", vga},           {"ega", ega},
    {"ega128", ega128},           {"ega-mono", egaMono}, {"none", noAdapter},
};

}  // namespace

bool builtinProfile(const std::string& name, AdapterProfile& profile) {
    for (const BuiltinAdapter& adapter : builtinAdapters) {
        if (name == adapter.name) {
            profile = adapter.make();
            return true;
        }
    }
    return false;
}

std::vector<std::string> builtinProfileNames() {
    std::vector<std::string> names;
    for (const BuiltinAdapter& adapter : builtinAdapters) names.push_back(adapter.name);
    return names;
}
