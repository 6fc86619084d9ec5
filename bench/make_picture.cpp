// Writes the benchmark's pictures through giflib's encoder, so their LZW data is as a real
// encoder makes it and their sizes are those of real files:
//
//   make_picture photo WIDTH HEIGHT BITS FILE        smooth colour gradients with dither noise
//   make_picture smooth-photo WIDTH HEIGHT BITS FILE the same gradients with an ordered
//                                                    dither and no noise: it compresses more
//                                                    than twice as well, as a clean photo does
//   make_picture lines WIDTH HEIGHT FILE             a 2-colour line drawing
//   make_picture animation WIDTH HEIGHT FRAMES FILE  frames, each with its own colour table
//   make_picture animation-global WIDTH HEIGHT FRAMES FILE   the same frames, with the global
//                                                    table only, as the yardstick of the first
//   make_picture animation-transparent WIDTH HEIGHT FRAMES FILE   the same frames, with the
//                                                    global table, each after the first with
//                                                    stretches of transparent pixels
//
// Pictures are written row by row, so even the largest needs no more than one row in memory.
// The noise comes from a fixed seed: the same arguments always give the same file.
#include <gif_lib.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() & 0xFFFFFF) / 16777216.0f; }
};

[[noreturn]] void fail(const char* what, int error) {
    fprintf(stderr, "make_picture: %s: %s\n", what, GifErrorString(error));
    exit(1);
}

void check(GifFileType* gif, int result, const char* what) {
    if (result == GIF_ERROR) fail(what, gif->Error);
}

GifFileType* create(const char* path) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path, false, &error);
    if (gif == nullptr) fail(path, error);
    EGifSetGifVersion(gif, true);
    return gif;
}

void finish(GifFileType* gif) {
    int error = 0;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) fail("close", error);
}

// A colour ramp through dark blue, green, ochre and sky: neighbouring indices are
// neighbouring colours, as in a palette a quantiser builds for a landscape photo. `shift`
// turns the hues, so each frame of an animation gets a table of its own.
ColorMapObject* rampTable(int bits, double shift) {
    int entries = 1 << bits;
    ColorMapObject* map = GifMakeMapObject(entries, nullptr);
    for (int i = 0; i < entries; ++i) {
        double t = entries > 1 ? static_cast<double>(i) / (entries - 1) : 0.0;
        auto channel = [&](double phase) {
            double v = 0.5 + 0.45 * sin(2 * pi * (t * 0.8 + phase + shift));
            return static_cast<GifByteType>(lround(255 * (0.15 + 0.85 * t) * v));
        };
        map->Colors[i] = {channel(0.0), channel(0.33), channel(0.66)};
    }
    return map;
}

// The continuous-tone picture before quantising: low-frequency waves across and down, and
// one product term, so the tone changes smoothly but never repeats a row. 0 to 1.
struct Tone {
    std::vector<float> across, down, acrossWave, downWave;

    Tone(int width, int height, double phase) {
        across.resize(width);
        acrossWave.resize(width);
        for (int x = 0; x < width; ++x) {
            double u = static_cast<double>(x) / width;
            across[x] = static_cast<float>(0.22 * sin(2 * pi * (1.3 * u + phase)) + 0.1 * u);
            acrossWave[x] = static_cast<float>(sin(2 * pi * (2.7 * u + 0.4 * phase)));
        }
        down.resize(height);
        downWave.resize(height);
        for (int y = 0; y < height; ++y) {
            double v = static_cast<double>(y) / height;
            down[y] = static_cast<float>(0.5 + 0.18 * cos(2 * pi * (0.9 * v - phase)));
            downWave[y] = static_cast<float>(0.12 * sin(2 * pi * (1.9 * v + phase)));
        }
    }
    float at(int x, int y) const { return across[x] + down[y] + acrossWave[x] * downWave[y]; }
};

// One row of indices: the tone quantised with a random threshold (a dithered photo's grain),
// plus a little film noise of a few indices either way.
void photoRow(const Tone& tone, int y, int levels, int grain, Random& random,
              std::vector<GifPixelType>& row) {
    float top = static_cast<float>(levels - 1);
    for (size_t x = 0; x < row.size(); ++x) {
        float value = tone.at(static_cast<int>(x), y) * top + random.unit();
        if (grain > 0) value += static_cast<float>(static_cast<int>(random.next() % (2 * grain + 1)) - grain);
        int index = static_cast<int>(value);
        row[x] = static_cast<GifPixelType>(index < 0 ? 0 : index > levels - 1 ? levels - 1 : index);
    }
}

// One row of indices: the tone quantised against a 4x4 ordered-dither threshold, without
// noise, so that rows repeat their patterns and the LZW strings grow long.
void smoothRow(const Tone& tone, int y, int levels, std::vector<GifPixelType>& row) {
    static const uint8_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    float top = static_cast<float>(levels - 1);
    for (size_t x = 0; x < row.size(); ++x) {
        float threshold = (bayer[y & 3][x & 3] + 0.5f) / 16.0f;
        int index = static_cast<int>(tone.at(static_cast<int>(x), y) * top + threshold);
        row[x] = static_cast<GifPixelType>(index < 0 ? 0 : index > levels - 1 ? levels - 1 : index);
    }
}

void writePhoto(const char* path, int width, int height, int bits, bool smooth) {
    GifFileType* gif = create(path);
    ColorMapObject* table = rampTable(bits, 0.0);
    check(gif, EGifPutScreenDesc(gif, width, height, bits, 0, table), "screen descriptor");
    check(gif, EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), "image descriptor");
    Tone tone(width, height, 0.17);
    Random random{0x9E3779B97F4A7C15ull};
    std::vector<GifPixelType> row(width);
    int levels = 1 << bits;
    int grain = bits >= 8 ? 3 : bits >= 4 ? 1 : 0;
    for (int y = 0; y < height; ++y) {
        if (smooth)
            smoothRow(tone, y, levels, row);
        else
            photoRow(tone, y, levels, grain, random, row);
        check(gif, EGifPutLine(gif, row.data(), width), "pixels");
    }
    GifFreeMapObject(table);
    finish(gif);
}

// Black strokes on white: a grid, two families of slanted lines and concentric circles,
// each two pixels wide.
void writeLines(const char* path, int width, int height) {
    GifFileType* gif = create(path);
    ColorMapObject* table = GifMakeMapObject(2, nullptr);
    table->Colors[0] = {255, 255, 255};
    table->Colors[1] = {0, 0, 0};
    check(gif, EGifPutScreenDesc(gif, width, height, 1, 0, table), "screen descriptor");
    check(gif, EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), "image descriptor");
    std::vector<GifPixelType> row(width);
    const int grid = 500;
    const double centreX = width * 0.45, centreY = height * 0.55, ringStep = 180.0;
    for (int y = 0; y < height; ++y) {
        bool gridRow = y % grid < 2;
        for (int x = 0; x < width; ++x) {
            bool ink = gridRow || x % grid < 2 || (x + 2 * y) % 733 < 2 ||
                       (3 * x + 5 * (height - y)) % 1291 < 3;
            row[x] = ink ? 1 : 0;
        }
        double dy = y - centreY;
        for (double r = ringStep; r < width + height; r += ringStep) {
            if (r * r < dy * dy) continue;
            double half = sqrt(r * r - dy * dy);
            for (double side : {-half, half}) {
                long x = lround(centreX + side);
                for (long dx = x - 1; dx <= x + 1; ++dx) {
                    if (dx >= 0 && dx < width) row[dx] = 1;
                }
            }
        }
        check(gif, EGifPutLine(gif, row.data(), width), "pixels");
    }
    GifFreeMapObject(table);
    finish(gif);
}

void putExtension(GifFileType* gif, int code, const std::vector<std::vector<uint8_t>>& blocks) {
    check(gif, EGifPutExtensionLeader(gif, code), "extension");
    for (const std::vector<uint8_t>& block : blocks) {
        check(gif, EGifPutExtensionBlock(gif, static_cast<int>(block.size()), block.data()),
              "extension block");
    }
    check(gif, EGifPutExtensionTrailer(gif), "extension end");
}

constexpr int transparentIndex = 0;
constexpr int stretchPixels = 64;

// Every other stretch of 16 pixels of a row transparent, as an encoder leaves the pixels that
// did not change since the frame before; the stretches move on by a pixel each row and frame.
void makeTransparentStretches(std::vector<GifPixelType>& row, int y, int frame) {
    for (size_t x = 0; x < row.size(); ++x) {
        if ((x + static_cast<size_t>(y + frame)) / stretchPixels % 2 == 0) row[x] = transparentIndex;
    }
}

// A looping animation as a browser would play it: the looping extension, then for every
// frame a graphic control block (a 4/100 s delay) and a full-size frame with a local colour
// table of its own (or none, with `localTables` false), the tone drifting from frame to frame.
// With `transparent`, the frames after the first have transparent stretches.
void writeAnimation(const char* path, int width, int height, int frames, bool localTables,
                    bool transparent = false) {
    GifFileType* gif = create(path);
    ColorMapObject* global = rampTable(8, 0.0);
    check(gif, EGifPutScreenDesc(gif, width, height, 8, 0, global), "screen descriptor");
    const char* loop = "NETSCAPE2.0";
    putExtension(gif, APPLICATION_EXT_FUNC_CODE,
                 {std::vector<uint8_t>(loop, loop + strlen(loop)), {1, 0, 0}});
    Random random{0xD1B54A32D192ED03ull};
    std::vector<GifPixelType> row(width);
    for (int frame = 0; frame < frames; ++frame) {
        bool stretches = transparent && frame > 0;
        putExtension(gif, GRAPHICS_EXT_FUNC_CODE,
                     {{static_cast<uint8_t>(stretches ? 0x05 : 0x04), 4, 0, transparentIndex}});
        ColorMapObject* local = localTables ? rampTable(8, frame / 50.0) : nullptr;
        check(gif, EGifPutImageDesc(gif, 0, 0, width, height, false, local), "image descriptor");
        Tone tone(width, height, frame / 40.0);
        for (int y = 0; y < height; ++y) {
            photoRow(tone, y, 256, 3, random, row);
            if (stretches) makeTransparentStretches(row, y, frame);
            check(gif, EGifPutLine(gif, row.data(), width), "pixels");
        }
        GifFreeMapObject(local);
    }
    GifFreeMapObject(global);
    finish(gif);
}

int number(const char* text) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > 65535) {
        fprintf(stderr, "make_picture: '%s' is not a number from 1 to 65535\n", text);
        exit(2);
    }
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    std::string kind = argc > 1 ? argv[1] : "";
    if ((kind == "photo" || kind == "smooth-photo") && argc == 6) {
        int bits = number(argv[4]);
        if (bits > 8) {
            fprintf(stderr, "make_picture: at most 8 bits a pixel\n");
            return 2;
        }
        writePhoto(argv[5], number(argv[2]), number(argv[3]), bits, kind == "smooth-photo");
    } else if (kind == "lines" && argc == 5) {
        writeLines(argv[4], number(argv[2]), number(argv[3]));
    } else if ((kind == "animation" || kind == "animation-global") && argc == 6) {
        writeAnimation(argv[5], number(argv[2]), number(argv[3]), number(argv[4]), kind == "animation");
    } else if (kind == "animation-transparent" && argc == 6) {
        writeAnimation(argv[5], number(argv[2]), number(argv[3]), number(argv[4]), false, true);
    } else {
        fprintf(stderr,
                "usage: make_picture photo WIDTH HEIGHT BITS FILE\n"
                "       make_picture smooth-photo WIDTH HEIGHT BITS FILE\n"
                "       make_picture lines WIDTH HEIGHT FILE\n"
                "       make_picture animation WIDTH HEIGHT FRAMES FILE\n"
                "       make_picture animation-global WIDTH HEIGHT FRAMES FILE\n"
                "       make_picture animation-transparent WIDTH HEIGHT FRAMES FILE\n");
        return 2;
    }
    return 0;
}
