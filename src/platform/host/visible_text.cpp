#include "visible_text.h"

#include <stdint.h>
#include <stdio.h>

namespace {

constexpr uint8_t firstPrintable = 0x20;
constexpr uint8_t deleteCode = 0x7F;
constexpr uint8_t firstC1 = 0x80;
constexpr uint8_t lastC1 = 0x9F;

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence of two bytes or more that starts here, or 0.
size_t sequenceLength(const uint8_t* bytes, size_t left) {
    uint8_t lead = bytes[0];
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || length > left) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i])) return 0;
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not valid.
    if ((lead == 0xE0 && bytes[1] < 0xA0) || (lead == 0xED && bytes[1] > 0x9F) ||
        (lead == 0xF0 && bytes[1] < 0x90) || (lead == 0xF4 && bytes[1] > 0x8F)) {
        return 0;
    }
    return length;
}

void escape(std::string& out, uint8_t byte) {
    char text[8];
    snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
}

}  // namespace

std::string visibleText(const char* text, size_t length, bool keepLineEnd) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t end = keepLineEnd && length > 0 && bytes[length - 1] == '\n' ? length - 1 : length;
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < end;) {
        uint8_t byte = bytes[i];
        size_t sequence = byte >= 0x80 ? sequenceLength(bytes + i, end - i) : 0;
        if (sequence == 2 && byte == 0xC2 && bytes[i + 1] <= lastC1) {
            escape(out, bytes[i]);  // U+0080-U+009F
            escape(out, bytes[i + 1]);
        } else if (sequence > 0) {
            out.append(text + i, sequence);
        } else if (byte < firstPrintable || byte == deleteCode || (byte >= firstC1 && byte <= lastC1)) {
            escape(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
        i += sequence > 0 ? sequence : 1;
    }
    if (end < length) out += '\n';
    return out;
}
