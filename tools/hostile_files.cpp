// The hostile files, built with the GIF builder.
#include "hostile_files.h"

#include <stdexcept>

#include "gif_builder.h"

namespace gifbuild {

namespace {

// Code size 2, one sub-block of two bytes: a few codes, far fewer pixels than any image here.
const std::vector<uint8_t> shortImageData = {2, 2, 0x4C, 0x01, 0};

// An image of long runs of the four colours, compressed for real: a few KB for millions of pixels.
std::vector<uint8_t> compressedRuns(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i / 5000) % 4);
    std::vector<uint8_t> out = imageDescriptor(left, top, width, height);
    std::vector<uint8_t> data = imageDataBlocks(2, lzwCompress(indices, 2));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<HostileFile> build() {
    const auto table = spreadTable(2);
    auto screen = [&](uint16_t width, uint16_t height, uint8_t background = 0) {
        GifBuilder gif;
        gif.header().screen(width, height, table, 0, background);
        return gif;
    };
    Image tenByTen;
    tenByTen.width = tenByTen.height = 10;
    tenByTen.pixels.assign(100, 2);
    GifBuilder manyExtensions = screen(10, 10);
    for (int i = 0; i < 5000; ++i) manyExtensions.graphicControl(1);
    // Code size 12 from the start of the stream is reached only by a table of 4096 codes: a
    // stream of 6144 pixels of four colours fills it and then goes on without a clear code.
    std::vector<uint8_t> noisy(64 * 96);
    for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>(((i * 7919u) >> 5) & 3);
    LzwOptions noClear;
    noClear.clearWhenFull = false;
    std::vector<uint8_t> fullTable = imageDescriptor(0, 0, 64, 96);
    std::vector<uint8_t> fullTableData = imageDataBlocks(2, lzwCompress(noisy, 2, noClear));
    fullTable.insert(fullTable.end(), fullTableData.begin(), fullTableData.end());
    return {
        {"ZeroWidthImageThenAPicture", screen(10, 10).raw(imageDescriptor(0, 0, 0, 5)).raw(shortImageData).image(tenByTen).trailer().bytes()},
        {"OnlyAnImageOfNoPixelsOnAnEmptyScreen", screen(0, 0).raw(imageDescriptor(0, 0, 0, 0)).raw(shortImageData).trailer().bytes()},
        {"LzwCodeSizeAbove8", screen(10, 10).raw(imageDescriptor(0, 0, 10, 10)).raw({9, 2, 0, 0, 0}).trailer().bytes()},
        {"NoImageAtAll", screen(10, 10).trailer().bytes()},
        {"ExtensionWithoutSubBlocks", screen(10, 10).raw({0x21, 0xFE, 0}).image(tenByTen).trailer().bytes()},
        {"SignatureGif00z", GifBuilder().header("GIF00z").screen(10, 10, table).image(tenByTen).trailer().bytes()},
        {"CutInsideTheScreenDescriptor", {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10}},
        {"LzwCodesBeyondTheTable", screen(10, 10).raw(imageDescriptor(0, 0, 10, 10)).raw({2, 2, 0x04, 0xFF, 0}).trailer().bytes()},
        {"FullCodeTableWithoutClearCode", screen(64, 96).raw(fullTable).trailer().bytes()},
        {"Image65535x65535InATinyFile", screen(10, 10).raw(imageDescriptor(0, 0, 65535, 65535)).raw(shortImageData).trailer().bytes()},
        {"ImageAtColumn40000", screen(10, 10).raw(compressedRuns(40000, 0, 10, 10)).trailer().bytes()},
        {"ScreenOf1x1WithA2000x1500Image", screen(1, 1).raw(compressedRuns(0, 0, 2000, 1500)).trailer().bytes()},
        {"BackgroundIndexBeyondTheTable", screen(10, 10, 200).image(tenByTen).trailer().bytes()},
        {"FiveThousandExtensionBlocks", manyExtensions.image(tenByTen).trailer().bytes()},
        {"NoEndRecord", screen(10, 10).image(tenByTen).bytes()},
    };
}

}  // namespace

const std::vector<HostileFile>& hostileFiles() {
    static const std::vector<HostileFile> files = build();
    return files;
}

const std::vector<uint8_t>& hostileFile(const std::string& name) {
    for (const HostileFile& file : hostileFiles()) {
        if (file.name == name) return file.bytes;
    }
    throw std::out_of_range("no hostile file named " + name);
}

}  // namespace gifbuild
