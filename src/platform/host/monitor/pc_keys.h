// The PC keyboard's codes as a program reads them through the BIOS or DOS, and the decoding
// of a terminal's input bytes into them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "key_script.h"

// Character codes of the keys that have one.
namespace PcCode {
constexpr uint8_t backspace = 8;
constexpr uint8_t tab = 9;
constexpr uint8_t enter = 13;
constexpr uint8_t escape = 27;
constexpr uint8_t space = 32;
}  // namespace PcCode

// Scan codes of the extended keys, which come as code 0 followed by the scan code.
namespace PcScan {
constexpr uint8_t ctrl2 = 3;  // Ctrl+2 (Ctrl+@), which a terminal sends as NUL
constexpr uint8_t f1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t home = 71;
constexpr uint8_t up = 72;
constexpr uint8_t pageUp = 73;
constexpr uint8_t left = 75;
constexpr uint8_t right = 77;
constexpr uint8_t end = 79;
constexpr uint8_t down = 80;
constexpr uint8_t pageDown = 81;
constexpr uint8_t insert = 82;
constexpr uint8_t del = 83;
}  // namespace PcScan

inline KeyStroke characterKey(uint8_t code) { return {code, 0}; }
inline KeyStroke extendedKey(uint8_t scanCode) { return {0, scanCode}; }

// Ctrl+C from a terminal in raw mode: the person asks to stop.
constexpr uint8_t terminalInterrupt = 3;

enum class TerminalInput {
    key,         // `key` holds a key, `used` bytes were taken
    incomplete,  // the bytes so far start a sequence: wait for more (or, after a pause, see endOfInput)
    ignored,     // `used` bytes form a sequence with no PC key (a mouse report, an unknown key)
};

// Decodes the first key of a terminal's input: a UTF-8 character as its byte in the PC's
// character set (code page 437), DEL (7Fh) as Backspace, Line Feed as Enter, the escape sequences of xterm, the Linux console, VT220 and rxvt
// for the cursor, editing and function keys. With endOfInput, nothing more is coming soon,
// so a lone ESC is the Escape key rather than the start of a sequence.
TerminalInput decodeTerminalInput(const uint8_t* bytes, size_t count, bool endOfInput, KeyStroke& key,
                                  size_t& used);
