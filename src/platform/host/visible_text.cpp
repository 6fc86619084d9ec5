#include "visible_text.h"

#include <stdint.h>
#include <stdio.h>

namespace {

constexpr uint8_t firstPrintable = 0x20;
constexpr uint8_t deleteCode = 0x7F;
constexpr uint8_t firstNonAscii = 0x80;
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

// Unicode's bidirectional controls (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069)
// reorder the text around them: a name could show as another name, or hide its extension.
bool isBidiControl(const uint8_t* bytes, size_t sequence) {
    if (sequence == 2) return bytes[0] == 0xD8 && bytes[1] == 0x9C;
    if (sequence != 3 || bytes[0] != 0xE2) return false;
    if (bytes[1] == 0x80) return bytes[2] == 0x8E || bytes[2] == 0x8F || (bytes[2] >= 0xAA && bytes[2] <= 0xAE);
    return bytes[1] == 0x81 && bytes[2] >= 0xA6 && bytes[2] <= 0xA9;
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
        bool c1 = sequence == 2 && byte == 0xC2 && bytes[i + 1] <= lastC1;  // U+0080-U+009F
        if (c1 || isBidiControl(bytes + i, sequence)) {
            for (size_t k = 0; k < sequence; ++k) escape(out, bytes[i + k]);
        } else if (sequence > 0) {
            out.append(text + i, sequence);
        } else if (byte < firstPrintable || byte == deleteCode || byte >= firstNonAscii) {
            escape(out, byte);  // a control, or a byte of no valid UTF-8 sequence
        } else {
            out += static_cast<char>(byte);
        }
        i += sequence > 0 ? sequence : 1;
    }
    if (end < length) out += '\n';
    return out;
}
