// kitty images: reduced by averaging, compressed, chunked.
#include "kitty_image.h"

#include <stdint.h>

#include <vector>

#include "zlib_library.h"

namespace {

constexpr size_t chunkBytes = 4096;  // the protocol's largest chunk of base64
constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each output pixel the average of the block of source pixels it covers: rows and columns
// split at the nearest whole source pixel.
void reduce(const RgbImage& picture, int width, int height, std::vector<uint8_t>& rgb) {
    rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    std::vector<int> firstColumn(static_cast<size_t>(width) + 1);
    for (int x = 0; x <= width; ++x) firstColumn[x] = static_cast<int>(static_cast<int64_t>(x) * picture.width / width);
    std::vector<uint32_t> sums(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        int top = static_cast<int>(static_cast<int64_t>(y) * picture.height / height);
        int bottom = static_cast<int>(static_cast<int64_t>(y + 1) * picture.height / height);
        sums.assign(sums.size(), 0);
        for (int sourceY = top; sourceY < bottom; ++sourceY) {
            const uint8_t* row = &picture.pixels[static_cast<size_t>(sourceY) * picture.width * 3];
            for (int x = 0; x < width; ++x) {
                for (int sourceX = firstColumn[x]; sourceX < firstColumn[x + 1]; ++sourceX) {
                    for (int c = 0; c < 3; ++c) sums[x * 3 + c] += row[sourceX * 3 + c];
                }
            }
        }
        uint8_t* out = &rgb[static_cast<size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            uint32_t count = static_cast<uint32_t>(bottom - top) * static_cast<uint32_t>(firstColumn[x + 1] - firstColumn[x]);
            for (int c = 0; c < 3; ++c) out[x * 3 + c] = static_cast<uint8_t>((sums[x * 3 + c] + count / 2) / count);
        }
    }
}

// zlib's stream of the bytes, at its fastest level: the pictures have long runs, which even
// that finds. False where zlib cannot be loaded or fails.
bool compressed(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
    std::string why;
    const ZlibLibrary* zlib = loadZlib(why);
    if (zlib == nullptr) return false;
    uLongf length = zlib->bound(static_cast<uLong>(bytes.size()));
    out.resize(length);
    if (zlib->compress(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK) {
        return false;
    }
    out.resize(length);
    return true;
}

void appendBase64(const uint8_t* bytes, size_t count, std::string& out) {
    for (size_t i = 0; i < count; i += 3) {
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < count) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < count) group |= bytes[i + 2];
        out += base64Digits[(group >> 18) & 63];
        out += base64Digits[(group >> 12) & 63];
        out += i + 1 < count ? base64Digits[(group >> 6) & 63] : '=';
        out += i + 2 < count ? base64Digits[group & 63] : '=';
    }
}

}  // namespace

void kittyImage(const RgbImage& picture, int width, int height, int columns, int rows, std::string& out) {
    std::vector<uint8_t> rgb;
    reduce(picture, width, height, rgb);
    std::vector<uint8_t> packed;
    bool zlib = compressed(rgb, packed);
    const std::vector<uint8_t>& data = zlib ? packed : rgb;
    std::string encoded;
    encoded.reserve((data.size() + 2) / 3 * 4);
    appendBase64(data.data(), data.size(), encoded);
    out += "\x1b_Ga=T,f=24," + std::string(zlib ? "o=z," : "") + "s=" + std::to_string(width) +
           ",v=" + std::to_string(height) + ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) +
           ",m=1\x1b\\";
    for (size_t at = 0; at < encoded.size(); at += chunkBytes) {
        out += "\x1b_Gm=1;";
        out.append(encoded, at, chunkBytes);
        out += "\x1b\\";
    }
    out += "\x1b_Gm=0\x1b\\";
}
