// Builds GIF files byte by byte, for the sample pictures and the tests: every field of the
// screen and image descriptors can be set, so odd files are as easy to make as good ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gifbuild {

struct Colour {
    uint8_t red, green, blue;
};

struct Image {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<Colour> localTable;  // written when not empty
    int sizeBits = 0;                // descriptor size field + 1; 0: from the local table
    std::vector<uint8_t> pixels;     // width * height indices, in display order
    int minimumCodeSize = 8;
};

// A colour table of 2^bits entries whose colours are far apart.
std::vector<Colour> spreadTable(int bits);

// LZW data sub-blocks (code size byte, blocks, terminator) that store the indices
// uncompressed: a clear code keeps the code width fixed.
std::vector<uint8_t> lzwImageData(const std::vector<uint8_t>& indices, int minimumCodeSize);

struct LzwOptions {
    bool leadingClear = true;
    // With false the table stays full once it holds 4096 codes and the stream goes on with
    // 12-bit codes and no clear code (a "deferred clear", which decoders must accept).
    bool clearWhenFull = true;
    bool endCode = true;
};
// A real LZW compressor, whose codes widen up to 12 bits as the table grows: the code stream
// of indices below 2^minimumCodeSize, without the sub-block framing.
std::vector<uint8_t> lzwCompress(const std::vector<uint8_t>& indices, int minimumCodeSize,
                                 LzwOptions options = {});
// The image data as it follows an image descriptor: code size byte, a code stream cut into
// sub-blocks of up to 255 bytes, and the terminator unless asked to leave it out.
std::vector<uint8_t> imageDataBlocks(uint8_t codeSizeByte, const std::vector<uint8_t>& stream,
                                     bool terminator = true);

class GifBuilder {
public:
    GifBuilder& header(const std::string& signature = "GIF89a");
    // A global colour table when `table` is not empty; `sizeBits` 0 takes it from the table.
    GifBuilder& screen(uint16_t width, uint16_t height, const std::vector<Colour>& table,
                       int sizeBits = 0, uint8_t background = 0);
    GifBuilder& extension(uint8_t label, const std::vector<std::vector<uint8_t>>& blocks);
    GifBuilder& comment(const std::string& text);
    // A Graphic Control Extension: delay, transparent index (-1: none), disposal method 0 to 7.
    GifBuilder& graphicControl(uint16_t delay, int transparent = -1, int disposal = 0);
    GifBuilder& image(const Image& image);
    GifBuilder& trailer();
    GifBuilder& raw(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void save(const std::string& path) const;

private:
    void word(uint16_t value);
    void table(const std::vector<Colour>& colours, int entries);
    std::vector<uint8_t> bytes_;
};

// An image descriptor as written, with any field value: separator, position, size, flags.
std::vector<uint8_t> imageDescriptor(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                                     uint8_t flags = 0);

// Pixels in display order reordered into the four interlace passes.
std::vector<uint8_t> interlaceOrder(const std::vector<uint8_t>& pixels, int width, int height);

// Bits needed for a table of n entries (1 to 8).
int bitsFor(size_t entries);

}  // namespace gifbuild
