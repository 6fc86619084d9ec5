#include "byte_source.h"

#include "../platform/platform.h"

namespace {

constexpr uint32_t screenFlagsPosition = 10;  // signature 6, width 2, height 2
constexpr uint32_t imageFlagsDistance = 8;    // left, top, width, height after the ','
constexpr uint32_t nothingExpected = 0xFFFFFFFFu;

// Takes the byte at `wanted` if it lies among the n bytes from the source's position.
void catchByte(const ByteSource& source, const uint8_t* bytes, uint16_t n, uint32_t wanted,
               uint8_t& flags) {
    uint32_t at = wanted - source.position;
    if (at < n) flags = bytes[at];
}

}  // namespace

bool openByteSource(ByteSource& source, const char* name) {
    source.handle = platformOpenFile(name);
    source.position = 0;
    source.imageFlagsPosition = nothingExpected;
    source.screenFlags = source.imageFlags = 0;
    source.buffered = source.next = 0;
    return source.handle >= 0;
}

bool reopenByteSource(ByteSource& source, const char* name, uint32_t position) {
    platformCloseFile(source.handle);
    uint8_t screenFlags = source.screenFlags;
    if (!openByteSource(source, name)) return false;
    source.screenFlags = screenFlags;
    for (;;) {
        int32_t got = platformReadFile(source.handle, source.buffer, sizeof source.buffer);
        if (got <= 0) return false;
        if (position - source.position < static_cast<uint32_t>(got)) {
            source.buffered = static_cast<uint16_t>(got);
            source.next = static_cast<uint16_t>(position - source.position);
            source.position = position;
            return true;
        }
        source.position += static_cast<uint32_t>(got);
    }
}

void expectImageFlags(ByteSource& source) { source.imageFlagsPosition = source.position + imageFlagsDistance; }

int readBytes(GifFileType* gif, GifByteType* bytes, int count) {
    ByteSource& source = *static_cast<ByteSource*>(gif->UserData);
    int done = 0;
    while (done < count) {
        if (source.next == source.buffered) {
            int32_t got = platformReadFile(source.handle, source.buffer, sizeof source.buffer);
            if (got <= 0) break;
            source.buffered = static_cast<uint16_t>(got);
            source.next = 0;
        }
        uint16_t n = static_cast<uint16_t>(source.buffered - source.next);
        if (n > count - done) n = static_cast<uint16_t>(count - done);
        memcpy(bytes + done, source.buffer + source.next, n);
        catchByte(source, bytes + done, n, screenFlagsPosition, source.screenFlags);
        catchByte(source, bytes + done, n, source.imageFlagsPosition, source.imageFlags);
        source.position += n;
        source.next = static_cast<uint16_t>(source.next + n);
        done += n;
    }
    return done;
}
