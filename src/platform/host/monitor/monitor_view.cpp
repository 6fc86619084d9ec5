// The monitor's picture, its state and its place on a 4:3 screen.
#include "monitor_view.h"

#include "text_render.h"

namespace {

// A text screen with no font to draw it: black, the size of the VGA's 640x400 text picture.
constexpr int blankWidth = 640;
constexpr int blankHeight = 400;

// One byte a pixel: each pixel's colour is a lookup in the shown colours.
bool packedBytes(const ScreenLayout& screen) { return screen.kind == ScreenKind::packed && screen.bitsPerPixel == 8; }

uint32_t packedColour(const uint8_t* rgb) {
    return (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
}

// Column x of a picture `from` pixels wide, drawn `to` pixels wide.
std::vector<int> sourceColumns(int from, int to) {
    std::vector<int> columns(static_cast<size_t>(to));
    for (int x = 0; x < to; ++x) columns[x] = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * from / (2 * to));
    return columns;
}

}  // namespace

void monitorSize(const Machine& m, const PcFont& font, int& width, int& height) {
    const ScreenLayout& screen = screenLayout(m);
    if (screen.kind != ScreenKind::text) {
        width = screen.width;
        height = screen.height;
    } else if (font.loaded()) {
        textScreenPixels(m, font, width, height);
    } else {
        width = blankWidth;
        height = blankHeight;
    }
}

void drawMonitor(const Machine& m, const PcFont& font, uint32_t* pixels, int pitchPixels, int width, int height) {
    const ScreenLayout& screen = screenLayout(m);
    if (packedBytes(screen)) {
        std::vector<int> columns = sourceColumns(screen.width, width);
        std::vector<int> rows = sourceColumns(screen.height, height);
        ShownColours colours;
        shownColours(m, colours);
        uint32_t table[dacEntryCount];
        for (int i = 0; i < dacEntryCount; ++i) table[i] = packedColour(colours.rgb[i]);
        std::vector<uint8_t> row(screen.width);
        for (int y = 0; y < height; ++y) {
            linearBytes(m, static_cast<uint32_t>(rows[y]) * screen.pitchBytes, row.data(), screen.width);
            uint32_t* out = pixels + static_cast<size_t>(y) * pitchPixels;
            for (int x = 0; x < width; ++x) out[x] = table[row[columns[x]]];
        }
        return;
    }
    RgbImage image;
    monitorPicture(m, font, image);
    std::vector<int> columns = sourceColumns(image.width, width);
    std::vector<int> rows = sourceColumns(image.height, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = &image.pixels[static_cast<size_t>(rows[y]) * image.width * 3];
        uint32_t* out = pixels + static_cast<size_t>(y) * pitchPixels;
        for (int x = 0; x < width; ++x) out[x] = packedColour(in + 3 * columns[x]);
    }
}

bool monitorOfOneColour(const Machine& m, uint32_t& colour) {
    const ScreenLayout& screen = screenLayout(m);
    bool planar = screen.kind == ScreenKind::planar;
    if ((!planar && !packedBytes(screen)) || screen.width == 0 || screen.height == 0) return false;
    std::vector<uint8_t> row(screen.width);
    uint8_t value = 0;
    for (uint32_t y = 0; y < screen.height; ++y) {
        uint32_t start = y * screen.pitchBytes;
        if (planar) {
            planarPixels(m, start, row.data(), screen.width);
        } else {
            linearBytes(m, start, row.data(), screen.width);
        }
        if (y == 0) value = row[0];
        for (uint8_t pixel : row) {
            if (pixel != value) return false;
        }
    }
    ShownColours colours;
    shownColours(m, colours);
    colour = packedColour(colours.rgb[value]);
    return true;
}

void monitorPicture(const Machine& m, const PcFont& font, RgbImage& image) {
    if (renderScreen(m, image)) {
        return;
    } else if (font.loaded()) {
        renderTextScreen(m, font, image);
    } else {
        image.width = blankWidth;
        image.height = blankHeight;
        image.pixels.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    }
}

ScreenRect fitFourByThree(int areaWidth, int areaHeight, double dotAspect) {
    if (areaWidth <= 0 || areaHeight <= 0) return {0, 0, 0, 0};
    // The height in dots that a 4:3 picture as wide as the area would take.
    double heightForWidth = areaWidth * 3.0 / 4.0 / dotAspect;
    int width = areaWidth, height = areaHeight;
    if (heightForWidth <= areaHeight) {
        height = static_cast<int>(heightForWidth + 0.5);
    } else {
        width = static_cast<int>(areaHeight * dotAspect * 4.0 / 3.0 + 0.5);
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width > areaWidth) width = areaWidth;
    if (height > areaHeight) height = areaHeight;
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}
