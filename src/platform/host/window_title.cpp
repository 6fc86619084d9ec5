#include "window_title.h"

#include <stdio.h>
#include <string.h>

#include "picture_size.h"
#include "platform/host/model/model_view.h"
#include "visible_text.h"

namespace {

struct ShownFile {
    int16_t handle = -1;
    std::string name;
    PictureSizeWatcher size;
};

ShownFile& shownFile() {
    static ShownFile file;
    return file;
}

uint32_t colourCount(const ScreenLayout& screen) {
    if (screen.kind == ScreenKind::planar) return 16;
    if (screen.kind == ScreenKind::direct) {
        uint32_t bits = static_cast<uint32_t>(screen.colourMasks[0]) + screen.colourMasks[2] + screen.colourMasks[4];
        return bits >= 32 ? 0 : 1u << bits;
    }
    return screen.bitsPerPixel >= 32 ? 0 : 1u << screen.bitsPerPixel;
}

std::string modeText(const Machine& m) {
    uint16_t mode = modeInForce(m);
    const ScreenLayout& screen = screenLayout(m);
    char text[64];
    snprintf(text, sizeof text, mode >= 0x100 ? "VESA %Xh %ux%u" : "mode %02Xh %ux%u", mode, screen.width,
             screen.height);
    std::string out = text;
    uint32_t colours = colourCount(screen);
    if (colours > 0) out += ", " + std::to_string(colours) + " colours";
    return out;
}

}  // namespace

void titleFileOpened(int16_t handle, const char* path) {
    ShownFile& file = shownFile();
    file.handle = handle;
    const char* slash = strrchr(path, '/');
    file.name = visibleText(slash != nullptr ? slash + 1 : path);
    file.size.restart();
}

void titleFileRead(int16_t handle, const void* bytes, size_t count) {
    ShownFile& file = shownFile();
    if (handle == file.handle) file.size.take(static_cast<const uint8_t*>(bytes), count);
}

std::string windowTitle(const Machine& m) {
    const ScreenLayout& screen = screenLayout(m);
    if (screen.kind == ScreenKind::text) return "gifview";
    const ShownFile& file = shownFile();
    std::string title;
    if (!file.name.empty()) title += file.name + " - ";
    if (file.size.known()) title += std::to_string(file.size.width()) + "x" + std::to_string(file.size.height()) + " - ";
    return title + modeText(m) + " - gifview";
}
