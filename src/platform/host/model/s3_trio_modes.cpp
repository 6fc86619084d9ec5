// The 42 modes of DOSBox's S3 Trio64 VBE BIOS, with their ModeInfoBlock values as measured.
#include "adapter_profile.h"

namespace {

enum class Colours : uint8_t { indexed, rgb555, rgb565, rgb888 };

struct S3Mode {
    uint16_t number;
    uint16_t attributes;
    uint16_t bytesPerScanLine;
    uint16_t width;
    uint16_t height;
    uint8_t planes;
    uint8_t bitsPerPixel;
    uint8_t memoryModel;
    uint8_t imagePages;
    Colours colours;
};

// Attributes 9Bh: supported, extended information, colour, graphics, linear frame buffer;
// the planar modes have no linear frame buffer (1Bh).
constexpr S3Mode s3Modes[] = {
    // mode  attr  pitch  width height planes bpp model pages colours
    {0x100, 0x9B,  640,  640,  400, 1,  8, 4,  7, Colours::indexed},
    {0x101, 0x9B,  640,  640,  480, 1,  8, 4,  5, Colours::indexed},
    {0x102, 0x1B,  100,  800,  600, 4,  4, 3,  7, Colours::indexed},
    {0x103, 0x9B,  800,  800,  600, 1,  8, 4,  3, Colours::indexed},
    {0x104, 0x1B,  128, 1024,  768, 4,  4, 3,  4, Colours::indexed},
    {0x105, 0x9B, 1024, 1024,  768, 1,  8, 4,  1, Colours::indexed},
    {0x106, 0x1B,  160, 1280, 1024, 4,  4, 3,  2, Colours::indexed},
    {0x107, 0x9B, 1280, 1280, 1024, 1,  8, 4,  0, Colours::indexed},
    {0x10D, 0x9B,  640,  320,  200, 1, 15, 6, 15, Colours::rgb555},
    {0x10E, 0x9B,  640,  320,  200, 1, 16, 6, 15, Colours::rgb565},
    {0x10F, 0x9B, 1280,  320,  200, 1, 32, 6,  7, Colours::rgb888},
    {0x110, 0x9B, 1280,  640,  480, 1, 15, 6,  2, Colours::rgb555},
    {0x111, 0x9B, 1280,  640,  480, 1, 16, 6,  2, Colours::rgb565},
    {0x112, 0x9B, 2560,  640,  480, 1, 32, 6,  0, Colours::rgb888},
    {0x113, 0x9B, 1600,  800,  600, 1, 15, 6,  1, Colours::rgb555},
    {0x114, 0x9B, 1600,  800,  600, 1, 16, 6,  1, Colours::rgb565},
    {0x115, 0x9B, 3200,  800,  600, 1, 32, 6,  0, Colours::rgb888},
    {0x116, 0x9B, 2048, 1024,  768, 1, 15, 6,  0, Colours::rgb555},
    {0x117, 0x9B, 2048, 1024,  768, 1, 16, 6,  0, Colours::rgb565},
    {0x150, 0x9B,  320,  320,  200, 1,  8, 4, 31, Colours::indexed},
    {0x151, 0x9B,  320,  320,  240, 1,  8, 4, 26, Colours::indexed},
    {0x152, 0x9B,  320,  320,  400, 1,  8, 4, 15, Colours::indexed},
    {0x153, 0x9B,  320,  320,  480, 1,  8, 4, 12, Colours::indexed},
    {0x160, 0x9B,  640,  320,  240, 1, 15, 6, 12, Colours::rgb555},
    {0x161, 0x9B,  640,  320,  400, 1, 15, 6,  7, Colours::rgb555},
    {0x162, 0x9B,  640,  320,  480, 1, 15, 6,  5, Colours::rgb555},
    {0x165, 0x9B, 1280,  640,  400, 1, 15, 6,  3, Colours::rgb555},
    {0x170, 0x9B,  640,  320,  240, 1, 16, 6, 12, Colours::rgb565},
    {0x171, 0x9B,  640,  320,  400, 1, 16, 6,  7, Colours::rgb565},
    {0x172, 0x9B,  640,  320,  480, 1, 16, 6,  5, Colours::rgb565},
    {0x175, 0x9B, 1280,  640,  400, 1, 16, 6,  3, Colours::rgb565},
    {0x190, 0x9B, 1280,  320,  240, 1, 32, 6,  5, Colours::rgb888},
    {0x191, 0x9B, 1280,  320,  400, 1, 32, 6,  3, Colours::rgb888},
    {0x192, 0x9B, 1280,  320,  480, 1, 32, 6,  2, Colours::rgb888},
    {0x207, 0x9B, 1152, 1152,  864, 1,  8, 4,  1, Colours::indexed},
    {0x209, 0x9B, 2304, 1152,  864, 1, 15, 6,  0, Colours::rgb555},
    {0x20A, 0x9B, 2304, 1152,  864, 1, 16, 6,  0, Colours::rgb565},
    {0x213, 0x9B, 2560,  640,  400, 1, 32, 6,  1, Colours::rgb888},
    {0x222, 0x9B,  848,  848,  480, 1,  8, 4,  4, Colours::indexed},
    {0x223, 0x9B, 1696,  848,  480, 1, 15, 6,  1, Colours::rgb555},
    {0x224, 0x9B, 1696,  848,  480, 1, 16, 6,  1, Colours::rgb565},
    {0x225, 0x9B, 3392,  848,  480, 1, 32, 6,  0, Colours::rgb888},
};

// Red, green, blue and reserved field sizes and positions of the direct-colour modes.
constexpr uint8_t colourMasks[][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {5, 10, 5, 5, 5, 0, 1, 15},
    {5, 11, 6, 5, 5, 0, 0, 0},
    {8, 16, 8, 8, 8, 0, 8, 24},
};

VesaModeInfo modeInfo(const S3Mode& row) {
    VesaModeInfo info;
    info.number = row.number;
    info.attributes = row.attributes;
    info.windowFunction = s3WindowFunction;
    info.bytesPerScanLine = row.bytesPerScanLine;
    info.width = row.width;
    info.height = row.height;
    info.charHeight = row.width == 320 ? 8 : 16;
    info.planes = row.planes;
    info.bitsPerPixel = row.bitsPerPixel;
    info.memoryModel = row.memoryModel;
    info.imagePages = row.imagePages;
    for (int i = 0; i < 8; ++i) info.colourMasks[i] = colourMasks[static_cast<int>(row.colours)][i];
    info.physBasePtr = 0xC0000000u;
    return info;
}

}  // namespace

void addS3TrioModes(AdapterProfile& profile) {
    for (const S3Mode& row : s3Modes) {
        profile.modeList.push_back(row.number);
        profile.modes.push_back(modeInfo(row));
    }
}
