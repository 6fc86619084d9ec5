// GIF LZW streams for tests and fuzz seeds: a real compressor, whose codes widen up to 12 bits
// as the table grows, and a writer of arbitrary codes for streams no encoder would make.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lzw {

// Codes packed least significant bit first, as GIF stores them.
class CodeWriter {
public:
    void put(unsigned code, int width) {
        for (int i = 0; i < width; ++i) {
            if (bit_ == 0) bytes_.push_back(0);
            if ((code >> i) & 1u) bytes_.back() = static_cast<uint8_t>(bytes_.back() | (1u << bit_));
            bit_ = (bit_ + 1) & 7;
        }
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int bit_ = 0;
};

// The image data as it follows an image descriptor: code size byte, sub-blocks, terminator.
inline std::vector<uint8_t> subBlocks(uint8_t codeSizeByte, const std::vector<uint8_t>& stream,
                                      bool terminator = true) {
    std::vector<uint8_t> out{codeSizeByte};
    for (size_t at = 0; at < stream.size(); at += 255) {
        size_t n = stream.size() - at < 255 ? stream.size() - at : 255;
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
    }
    if (terminator) out.push_back(0);
    return out;
}

struct Options {
    bool leadingClear = true;
    // With false the table stays full once it holds 4096 codes and the stream goes on with
    // 12-bit codes and no clear code (a "deferred clear", which decoders must accept).
    bool clearWhenFull = true;
    bool endCode = true;
};

// Compresses indices below 2^minimumCodeSize.
inline std::vector<uint8_t> compress(const std::vector<uint8_t>& indices, int minimumCodeSize,
                                     Options options = {}) {
    const unsigned clear = 1u << minimumCodeSize;
    const unsigned end = clear + 1;
    CodeWriter out;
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
    return out.bytes();
}

}  // namespace lzw
