// Terminal input bytes to PC key codes.
#include "pc_keys.h"

#include "pc_characters.h"

namespace {

constexpr uint8_t esc = 0x1B;
constexpr uint8_t del = 0x7F;

// The final letter of ESC [ ... letter or ESC O letter.
struct LetterKey {
    uint8_t letter;
    uint8_t scanCode;
};

constexpr LetterKey letterKeys[] = {
    {'A', PcScan::up},       {'B', PcScan::down},     {'C', PcScan::right},    {'D', PcScan::left},
    {'H', PcScan::home},     {'F', PcScan::end},      {'P', PcScan::f1},       {'Q', PcScan::f1 + 1},
    {'R', PcScan::f1 + 2},   {'S', PcScan::f1 + 3},
};

// The number of ESC [ number ~.
struct NumberKey {
    int number;
    uint8_t scanCode;
};

constexpr NumberKey numberKeys[] = {
    {1, PcScan::home},      {2, PcScan::insert},    {3, PcScan::del},       {4, PcScan::end},
    {5, PcScan::pageUp},    {6, PcScan::pageDown},  {7, PcScan::home},      {8, PcScan::end},
    {11, PcScan::f1},       {12, PcScan::f1 + 1},   {13, PcScan::f1 + 2},   {14, PcScan::f1 + 3},
    {15, PcScan::f1 + 4},   {17, PcScan::f1 + 5},   {18, PcScan::f1 + 6},   {19, PcScan::f1 + 7},
    {20, PcScan::f1 + 8},   {21, PcScan::f1 + 9},
};

// The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
constexpr uint8_t linuxConsoleF1 = 'A';
constexpr uint8_t linuxConsoleF5 = 'E';

bool fromLetter(uint8_t letter, KeyStroke& key) {
    for (const LetterKey& k : letterKeys) {
        if (k.letter == letter) {
            key = extendedKey(k.scanCode);
            return true;
        }
    }
    return false;
}

bool fromNumber(int number, KeyStroke& key) {
    for (const NumberKey& k : numberKeys) {
        if (k.number == number) {
            key = extendedKey(k.scanCode);
            return true;
        }
    }
    return false;
}

TerminalInput found(KeyStroke& key, KeyStroke value, size_t& used, size_t count) {
    key = value;
    used = count;
    return TerminalInput::key;
}

// ESC [ parameters intermediates final, as ECMA-48 builds a control sequence.
TerminalInput controlSequence(const uint8_t* bytes, size_t count, bool endOfInput, KeyStroke& key,
                              size_t& used) {
    if (count >= 3 && bytes[2] == '[') {
        if (count < 4) return endOfInput ? (used = 3, TerminalInput::ignored) : TerminalInput::incomplete;
        used = 4;
        if (bytes[3] < linuxConsoleF1 || bytes[3] > linuxConsoleF5) return TerminalInput::ignored;
        key = extendedKey(static_cast<uint8_t>(PcScan::f1 + (bytes[3] - linuxConsoleF1)));
        return TerminalInput::key;
    }
    size_t at = 2;
    int firstNumber = 0;
    bool inFirst = true;
    while (at < count && bytes[at] >= 0x20 && bytes[at] <= 0x3F) {
        if (bytes[at] >= '0' && bytes[at] <= '9' && inFirst) {
            firstNumber = firstNumber * 10 + (bytes[at] - '0');
            if (firstNumber > 1000) firstNumber = 1000;
        } else {
            inFirst = false;
        }
        ++at;
    }
    if (at == count) {
        if (!endOfInput) return TerminalInput::incomplete;
        used = count;
        return TerminalInput::ignored;
    }
    used = at + 1;
    uint8_t final = bytes[at];
    if (final < 0x40 || final > 0x7E) {
        used = at;  // a broken sequence: drop what came before the stray byte
        return TerminalInput::ignored;
    }
    // ESC [ 1 ; 5 A and the like: a cursor key with modifiers is the cursor key.
    if (final == '~') return fromNumber(firstNumber, key) ? TerminalInput::key : TerminalInput::ignored;
    return fromLetter(final, key) ? TerminalInput::key : TerminalInput::ignored;
}

TerminalInput escapeSequence(const uint8_t* bytes, size_t count, bool endOfInput, KeyStroke& key, size_t& used) {
    if (count == 1) {
        if (!endOfInput) return TerminalInput::incomplete;
        return found(key, characterKey(PcCode::escape), used, 1);
    }
    if (bytes[1] == '[') return controlSequence(bytes, count, endOfInput, key, used);
    if (bytes[1] == 'O') {
        if (count < 3) {
            if (!endOfInput) return TerminalInput::incomplete;
            used = 2;
            return TerminalInput::ignored;
        }
        used = 3;
        return fromLetter(bytes[2], key) ? TerminalInput::key : TerminalInput::ignored;
    }
    // ESC then anything else: Escape pressed, the next key on its own.
    return found(key, characterKey(PcCode::escape), used, 1);
}

TerminalInput utf8Character(const uint8_t* bytes, size_t count, KeyStroke& key, size_t& used) {
    uint8_t lead = bytes[0];
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF8) {
        used = 1;
        return TerminalInput::ignored;
    }
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i >= count) return TerminalInput::incomplete;
        if ((bytes[i] & 0xC0) != 0x80) {
            used = i;
            return TerminalInput::ignored;
        }
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    used = length;
    // An overlong form (C0 80 for NUL, say) or a code past Unicode's last is no character.
    const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF) return TerminalInput::ignored;
    uint8_t pc = 0;
    if (!pcCharacterOfUnicode(code, pc)) return TerminalInput::ignored;
    key = characterKey(pc);
    return TerminalInput::key;
}

}  // namespace

TerminalInput decodeTerminalInput(const uint8_t* bytes, size_t count, bool endOfInput, KeyStroke& key,
                                  size_t& used) {
    used = 0;
    if (count == 0) return TerminalInput::incomplete;
    uint8_t first = bytes[0];
    if (first == esc) return escapeSequence(bytes, count, endOfInput, key, used);
    if (first == del) return found(key, characterKey(PcCode::backspace), used, 1);
    if (first == '\n') return found(key, characterKey(PcCode::enter), used, 1);
    // The PC gives no key with both codes 0: NUL is Ctrl+2, an extended key.
    if (first == 0) return found(key, extendedKey(PcScan::ctrl2), used, 1);
    if (first < 0x80) return found(key, characterKey(first), used, 1);
    return utf8Character(bytes, count, key, used);
}
