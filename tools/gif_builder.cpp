// Byte-level GIF writer.
#include "gif_builder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

namespace gifbuild {

namespace {

class BitWriter {
public:
    void put(unsigned code, int width) {
        accumulator_ |= static_cast<uint32_t>(code) << used_;
        used_ += width;
        while (used_ >= 8) {
            out_.push_back(static_cast<uint8_t>(accumulator_));
            accumulator_ >>= 8;
            used_ -= 8;
        }
    }
    std::vector<uint8_t> finish() {
        if (used_ > 0) out_.push_back(static_cast<uint8_t>(accumulator_));
        used_ = 0;
        accumulator_ = 0;
        return out_;
    }

private:
    std::vector<uint8_t> out_;
    uint32_t accumulator_ = 0;
    int used_ = 0;
};

}  // namespace

std::vector<uint8_t> imageDescriptor(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t flags) {
    return {0x2C, static_cast<uint8_t>(left), static_cast<uint8_t>(left >> 8), static_cast<uint8_t>(top),
            static_cast<uint8_t>(top >> 8), static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), flags};
}

int bitsFor(size_t entries) {
    int bits = 1;
    while ((size_t{1} << bits) < entries && bits < 8) ++bits;
    return bits;
}

std::vector<Colour> spreadTable(int bits) {
    int n = 1 << bits;
    std::vector<Colour> colours(n);
    for (int i = 0; i < n; ++i) {
        colours[i] = {static_cast<uint8_t>((i * 97 + 13) & 0xFF),
                      static_cast<uint8_t>((i * 53 + 200) & 0xFF),
                      static_cast<uint8_t>((i * 181 + 60) & 0xFF)};
    }
    return colours;
}

std::vector<uint8_t> lzwImageData(const std::vector<uint8_t>& indices, int minimumCodeSize) {
    const unsigned clear = 1u << minimumCodeSize;
    const unsigned end = clear + 1;
    const int width = minimumCodeSize + 1;
    // The decoder widens its codes when its table reaches 2^width; clearing before that
    // keeps every code at the starting width.
    const size_t period = clear > 3 ? clear - 3 : 1;
    const unsigned mask = clear - 1;
    BitWriter bits;
    bits.put(clear, width);
    size_t sinceClear = 0;
    for (uint8_t index : indices) {
        if (sinceClear == period) {
            bits.put(clear, width);
            sinceClear = 0;
        }
        bits.put(index & mask, width);
        ++sinceClear;
    }
    bits.put(end, width);
    return imageDataBlocks(static_cast<uint8_t>(minimumCodeSize), bits.finish());
}

std::vector<uint8_t> imageDataBlocks(uint8_t codeSizeByte, const std::vector<uint8_t>& stream, bool terminator) {
    std::vector<uint8_t> out{codeSizeByte};
    for (size_t at = 0; at < stream.size(); at += 255) {
        size_t n = std::min<size_t>(255, stream.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), stream.begin() + at, stream.begin() + at + n);
    }
    if (terminator) out.push_back(0);
    return out;
}

std::vector<uint8_t> lzwCompress(const std::vector<uint8_t>& indices, int minimumCodeSize, LzwOptions options) {
    const unsigned clear = 1u << minimumCodeSize;
    const unsigned end = clear + 1;
    BitWriter out;
    std::map<std::pair<unsigned, uint8_t>, unsigned> table;
    unsigned next = end + 1;
    int width = minimumCodeSize + 1;
    if (options.leadingClear) out.put(clear, width);
    bool havePrefix = false;
    unsigned prefix = 0;
    for (uint8_t index : indices) {
        if (!havePrefix) {
            prefix = index;
            havePrefix = true;
            continue;
        }
        auto found = table.find({prefix, index});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.put(prefix, width);
        if (next < 4096) {
            table[{prefix, index}] = next++;
            // The decoder defines each entry one code later than the encoder, so it widens
            // its codes only after the entry 2^width exists.
            if (next == (1u << width) + 1 && width < 12) ++width;
        } else if (options.clearWhenFull) {
            out.put(clear, width);
            table.clear();
            next = end + 1;
            width = minimumCodeSize + 1;
        }
        prefix = index;
    }
    if (havePrefix) out.put(prefix, width);
    if (options.endCode) out.put(end, width);
    return out.finish();
}

std::vector<uint8_t> interlaceOrder(const std::vector<uint8_t>& pixels, int width, int height) {
    static const int start[4] = {0, 4, 2, 1};
    static const int step[4] = {8, 8, 4, 2};
    std::vector<uint8_t> out;
    out.reserve(pixels.size());
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < height; y += step[pass]) {
            out.insert(out.end(), pixels.begin() + static_cast<size_t>(y) * width,
                       pixels.begin() + static_cast<size_t>(y + 1) * width);
        }
    }
    return out;
}

void GifBuilder::word(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void GifBuilder::table(const std::vector<Colour>& colours, int entries) {
    for (int i = 0; i < entries; ++i) {
        Colour c = i < static_cast<int>(colours.size()) ? colours[i] : Colour{0, 0, 0};
        bytes_.insert(bytes_.end(), {c.red, c.green, c.blue});
    }
}

GifBuilder& GifBuilder::header(const std::string& signature) {
    bytes_.insert(bytes_.end(), signature.begin(), signature.end());
    return *this;
}

GifBuilder& GifBuilder::screen(uint16_t width, uint16_t height, const std::vector<Colour>& colours,
                               int sizeBits, uint8_t background) {
    if (sizeBits == 0) sizeBits = colours.empty() ? 1 : bitsFor(colours.size());
    word(width);
    word(height);
    uint8_t flags = static_cast<uint8_t>(0x70 | (sizeBits - 1));
    if (!colours.empty()) flags |= 0x80;
    bytes_.insert(bytes_.end(), {flags, background, 0});
    if (!colours.empty()) table(colours, 1 << sizeBits);
    return *this;
}

GifBuilder& GifBuilder::extension(uint8_t label, const std::vector<std::vector<uint8_t>>& blocks) {
    bytes_.insert(bytes_.end(), {0x21, label});
    for (const auto& block : blocks) {
        bytes_.push_back(static_cast<uint8_t>(block.size()));
        bytes_.insert(bytes_.end(), block.begin(), block.end());
    }
    bytes_.push_back(0);
    return *this;
}

GifBuilder& GifBuilder::comment(const std::string& text) {
    return extension(0xFE, {std::vector<uint8_t>(text.begin(), text.end())});
}

GifBuilder& GifBuilder::graphicControl(uint16_t delay, int transparent, int disposal) {
    uint8_t flags = static_cast<uint8_t>((transparent >= 0 ? 1 : 0) | (disposal & 7) << 2);
    return extension(0xF9, {{flags, static_cast<uint8_t>(delay), static_cast<uint8_t>(delay >> 8),
                             static_cast<uint8_t>(transparent >= 0 ? transparent : 0)}});
}

GifBuilder& GifBuilder::image(const Image& image) {
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        throw std::invalid_argument("image pixels do not match its size");
    int sizeBits = image.sizeBits;
    if (sizeBits == 0) sizeBits = image.localTable.empty() ? 1 : bitsFor(image.localTable.size());
    bytes_.push_back(0x2C);
    word(image.left);
    word(image.top);
    word(image.width);
    word(image.height);
    uint8_t flags = static_cast<uint8_t>(sizeBits - 1);
    if (!image.localTable.empty()) flags |= 0x80;
    if (image.interlaced) flags |= 0x40;
    bytes_.push_back(flags);
    if (!image.localTable.empty()) table(image.localTable, 1 << sizeBits);
    std::vector<uint8_t> stored = image.interlaced
                                      ? interlaceOrder(image.pixels, image.width, image.height)
                                      : image.pixels;
    std::vector<uint8_t> data = lzwImageData(stored, image.minimumCodeSize);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
}

GifBuilder& GifBuilder::trailer() {
    bytes_.push_back(0x3B);
    return *this;
}

GifBuilder& GifBuilder::raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

void GifBuilder::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace gifbuild
