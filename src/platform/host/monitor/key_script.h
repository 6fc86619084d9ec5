// The keys a run is given in advance, as PC key codes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// One key press: a character code, or an extended key (code 0 followed by its scan code).
struct KeyStroke {
    uint8_t code;
    uint8_t scanCode;  // for extended keys, whose code is 0
};

// A comma-separated list: single printable characters, or esc, enter, space, tab,
// backspace, up, down, left, right, home, end, pgup, pgdn, ins, del, f1 to f10.
bool parseKeyList(const std::string& text, std::vector<KeyStroke>& keys, std::string& error);
