// PSF console fonts: version 1 (magic 36h 04h, 8 pixels wide) and version 2 (magic 72h B5h
// 4Ah 86h, any width), read through zlib so that the packages' gzipped files load as they are.
#include "pc_font.h"

#include "zlib_library.h"

namespace {

constexpr uint8_t psf1Magic[2] = {0x36, 0x04};
constexpr uint8_t psf1Mode512 = 0x01;
constexpr uint8_t psf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr size_t largestFontBytes = 4 * 1024 * 1024;

// The Linux console's own default font is the IBM VGA font in code page 437 order.
const char* const installedFonts[] = {
    "/usr/share/consolefonts/default8x16.psf.gz",
    "/usr/share/kbd/consolefonts/default8x16.psfu.gz",
    "/usr/share/consolefonts/default8x16.psfu.gz",
    "/usr/lib/kbd/consolefonts/default8x16.psfu.gz",
};

// False, with the reason in `why`, when the file cannot be read.
bool readWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    const ZlibLibrary* zlib = loadZlib(why);
    if (zlib == nullptr) return false;
    why = "cannot be read";
    gzFile file = zlib->open(path.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t buffer[16384];
    int got = 0;
    while ((got = zlib->read(file, buffer, sizeof buffer)) > 0 && bytes.size() < largestFontBytes) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    zlib->close(file);
    return got >= 0;
}

uint32_t word32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

}  // namespace

bool loadPcFont(const std::string& path, PcFont& font, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWhole(path, bytes, why)) {
        error = path + ": " + why;
        return false;
    }
    size_t start = 0, glyphBytes = 0;
    PcFont got;
    if (bytes.size() >= 4 && bytes[0] == psf1Magic[0] && bytes[1] == psf1Magic[1]) {
        got.width = 8;
        got.height = bytes[3];
        got.glyphCount = (bytes[2] & psf1Mode512) ? 512 : 256;
        start = 4;
        glyphBytes = got.height;
    } else if (bytes.size() >= 32 && bytes[0] == psf2Magic[0] && bytes[1] == psf2Magic[1] &&
               bytes[2] == psf2Magic[2] && bytes[3] == psf2Magic[3]) {
        start = word32(bytes, 8);
        got.glyphCount = static_cast<int>(word32(bytes, 16));
        glyphBytes = word32(bytes, 20);
        got.height = static_cast<int>(word32(bytes, 24));
        got.width = static_cast<int>(word32(bytes, 28));
    } else {
        error = path + ": not a PSF font";
        return false;
    }
    bool sane = got.width > 0 && got.width <= 32 && got.height > 0 && got.height <= 64 && got.glyphCount >= 256 &&
                got.glyphCount <= 65536 && glyphBytes == static_cast<size_t>(got.bytesPerRow()) * got.height;
    if (!sane || start + glyphBytes * got.glyphCount > bytes.size()) {
        error = path + ": a PSF header this program cannot use, or a cut file";
        return false;
    }
    got.bits.assign(bytes.begin() + start, bytes.begin() + start + glyphBytes * got.glyphCount);
    font = std::move(got);
    return true;
}

bool loadInstalledPcFont(PcFont& font, std::string& error) {
    for (const char* path : installedFonts) {
        if (loadPcFont(path, font, error)) return true;
    }
    error = "no PC console font (install console-data: /usr/share/consolefonts/default8x16.psf.gz)";
    return false;
}
