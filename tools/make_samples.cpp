// Writes the project's sample pictures into a folder: one per kind of screen the viewer
// picks, plus an interlaced and a multi-image file.
#include <cmath>
#include <cstdio>
#include <string>

#include "gif_builder.h"

using gifbuild::Colour;
using gifbuild::GifBuilder;
using gifbuild::Image;

namespace {

std::vector<Colour> rainbow(int entries) {
    std::vector<Colour> colours(entries);
    for (int i = 0; i < entries; ++i) {
        double t = 6.2831853 * i / entries;
        colours[i] = {static_cast<uint8_t>(127.5 + 127.5 * std::sin(t)),
                      static_cast<uint8_t>(127.5 + 127.5 * std::sin(t + 2.094)),
                      static_cast<uint8_t>(127.5 + 127.5 * std::sin(t + 4.189))};
    }
    return colours;
}

Image pattern(int width, int height, int colours, double scale) {
    Image image;
    image.width = static_cast<uint16_t>(width);
    image.height = static_cast<uint16_t>(height);
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double v = std::sin(x * scale) + std::sin(y * scale * 1.3) +
                       std::sin((x + y) * scale * 0.7) + std::sin(std::hypot(x - width / 2.0, y - height / 2.0) * scale);
            int index = static_cast<int>((v + 4) / 8 * colours) % colours;
            image.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index);
        }
    }
    image.minimumCodeSize = colours > 4 ? gifbuild::bitsFor(colours) : 2;
    return image;
}

void single(const std::string& path, int width, int height, int colours, bool interlaced) {
    Image image = pattern(width, height, colours, 12.0 / width);
    image.interlaced = interlaced;
    GifBuilder()
        .header()
        .screen(static_cast<uint16_t>(width), static_cast<uint16_t>(height), rainbow(colours))
        .comment("gifview sample")
        .image(image)
        .trailer()
        .save(path);
}

// Four tiles placed one after another on a screen larger than any of them.
void multiImage(const std::string& path) {
    GifBuilder gif;
    gif.header().screen(300, 180, rainbow(64), 0, 5);
    for (int i = 0; i < 4; ++i) {
        Image tile = pattern(120, 70, 64, 0.15 + i * 0.05);
        tile.left = static_cast<uint16_t>(20 + (i % 2) * 140);
        tile.top = static_cast<uint16_t>(15 + (i / 2) * 85);
        gif.graphicControl(50).image(tile);
    }
    gif.trailer().save(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    single(folder + "/vga320.gif", 320, 200, 256, false);
    single(folder + "/ega640.gif", 640, 480, 16, false);
    single(folder + "/svga800.gif", 800, 600, 256, false);
    single(folder + "/svga1024.gif", 1024, 768, 256, true);
    multiImage(folder + "/tiles.gif");
    return 0;
}
