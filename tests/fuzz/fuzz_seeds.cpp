// Writes the fuzz target's seed inputs into a folder: small pictures of every kind the viewer
// meets, each behind the selector byte that picks the adapter and the options.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "hostile_files.h"

using gifbuild::Colour;
using gifbuild::GifBuilder;
using gifbuild::Image;

namespace {

enum Selector : uint8_t { svga = 0, vga = 1, ega = 2, black = 4, egaOption = 8, noVesa = 16 };

std::vector<uint8_t> gradient(int width, int height, int colours) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x / 3 + y / 2 + (x * y) % 5) % colours);
    return pixels;
}

Image picture(uint16_t left, uint16_t top, uint16_t width, uint16_t height, int colours) {
    Image image;
    image.left = left;
    image.top = top;
    image.width = width;
    image.height = height;
    image.pixels = gradient(width, height, colours);
    image.minimumCodeSize = colours > 4 ? gifbuild::bitsFor(static_cast<size_t>(colours)) : 2;
    return image;
}

// An image descriptor followed by LZW data made by the real compressor.
std::vector<uint8_t> compressedImage(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                                     int codeSize, const std::vector<uint8_t>& pixels,
                                     gifbuild::LzwOptions options = {}, uint8_t flags = 0) {
    std::vector<uint8_t> out = gifbuild::imageDescriptor(left, top, width, height, flags);
    std::vector<uint8_t> data = gifbuild::imageDataBlocks(static_cast<uint8_t>(codeSize), gifbuild::lzwCompress(pixels, codeSize, options));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

class SeedFolder {
public:
    explicit SeedFolder(std::string folder) : folder_(std::move(folder)) {}
    void add(const std::string& name, const GifBuilder& gif, std::initializer_list<uint8_t> selectors) {
        for (uint8_t selector : selectors) {
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "%02x-", selector);
            std::ofstream out(folder_ + "/" + prefix + name + ".gif", std::ios::binary);
            out.put(static_cast<char>(selector));
            out.write(reinterpret_cast<const char*>(gif.bytes().data()), static_cast<std::streamsize>(gif.bytes().size()));
            ++count_;
        }
    }
    int count() const { return count_; }

private:
    std::string folder_;
    int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER [PICTURE.gif...]\n");
        return 2;
    }
    SeedFolder seeds(argv[1]);
    const auto table256 = gifbuild::spreadTable(8);
    const auto table16 = gifbuild::spreadTable(4);

    seeds.add("small-256", GifBuilder().header().screen(40, 30, table256).image(picture(0, 0, 40, 30, 256)).trailer(),
              {svga, vga, ega, black, noVesa});
    seeds.add("small-16", GifBuilder().header().screen(40, 30, table16).image(picture(0, 0, 40, 30, 16)).trailer(),
              {svga, ega, egaOption | black});
    Image interlaced = picture(3, 2, 21, 13, 16);
    interlaced.interlaced = true;
    seeds.add("interlaced", GifBuilder().header("GIF87a").screen(30, 20, table16, 0, 2).image(interlaced).trailer(),
              {svga, ega});
    Image local = picture(1, 1, 9, 7, 8);
    local.localTable = gifbuild::spreadTable(3);
    seeds.add("local-table", GifBuilder().header().screen(12, 10, {}, 2).image(local).trailer(), {svga, vga});
    seeds.add("no-table", GifBuilder().header().screen(12, 10, {}, 3).image(picture(0, 0, 12, 10, 8)).trailer(), {vga});

    GifBuilder animation;
    animation.header().screen(24, 24, table16, 0, 1);
    animation.extension(0xFF, {{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'}, {1, 0, 0}});
    for (int i = 0; i < 3; ++i) animation.graphicControl(10, i).image(picture(static_cast<uint16_t>(i * 6), 2, 12, 12, 16));
    animation.comment("frames").extension(0x01, {std::vector<uint8_t>(12, 0), {'t', 'x', 't'}}).trailer();
    seeds.add("animation", animation, {svga, ega});

    // Screens of the VESA modes, the picture itself small.
    seeds.add("svga-800", GifBuilder().header().screen(800, 600, table256, 0, 9).image(picture(390, 290, 20, 20, 256)).trailer(),
              {svga, vga});
    seeds.add("svga-1280-planar", GifBuilder().header().screen(1100, 900, table16, 0, 3).image(picture(0, 880, 30, 20, 16)).trailer(),
              {svga});
    seeds.add("wide-row", GifBuilder().header().screen(2100, 2, table16).image(picture(0, 0, 2100, 2, 16)).trailer(), {svga, ega});

    // Real LZW streams: codes widening to 12 bits, a clear when the table is full, and a
    // table left full with no clear code.
    std::vector<uint8_t> noisy(64 * 96);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>((i * 7919u) >> 5);
    seeds.add("lzw-8bit", GifBuilder().header().screen(64, 96, table256).raw(compressedImage(0, 0, 64, 96, 8, noisy)).trailer(),
              {svga, vga});
    gifbuild::LzwOptions deferred;
    deferred.clearWhenFull = false;
    seeds.add("lzw-full-table", GifBuilder().header().screen(64, 96, table256).raw(compressedImage(0, 0, 64, 96, 8, noisy, deferred)).trailer(),
              {svga});
    std::vector<uint8_t> twoColours = gradient(50, 40, 2);
    seeds.add("lzw-2bit", GifBuilder().header().screen(50, 40, gifbuild::spreadTable(1)).raw(compressedImage(0, 0, 50, 40, 2, twoColours)).trailer(),
              {ega, vga | black});

    // Files that end early, hold no image, or are reported as invalid.
    seeds.add("only-trailer", GifBuilder().header().screen(10, 10, table16).trailer(), {svga});
    seeds.add("code-size-9", GifBuilder().header().screen(10, 10, table16).raw(compressedImage(0, 0, 10, 10, 9, std::vector<uint8_t>(100, 1)))
                                 .trailer(), {svga, ega});
    GifBuilder cut;
    cut.header().screen(40, 30, table256).image(picture(0, 0, 40, 30, 256));
    std::vector<uint8_t> half(cut.bytes().begin(), cut.bytes().begin() + static_cast<long>(cut.bytes().size() / 2));
    seeds.add("cut", GifBuilder().raw(half), {svga});

    // The files every test of hostile input uses.
    for (const gifbuild::HostileFile& file : gifbuild::hostileFiles()) seeds.add("hostile-" + file.name, GifBuilder().raw(file.bytes), {svga});

    // Pictures made elsewhere (the sample pictures) go in as they are, on three adapters.
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        seeds.add(name.substr(0, name.find_last_of('.')), GifBuilder().raw(bytes), {svga, vga, ega});
    }
    std::fprintf(stderr, "wrote %d seeds\n", seeds.count());
    return 0;
}
