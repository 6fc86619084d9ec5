// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <stdint.h>

// The Unicode character a PC character is drawn as; 0 for character 0.
uint16_t unicodeOfPcCharacter(uint8_t character);
// The PC character of a Unicode character; false when code page 437 has none.
bool pcCharacterOfUnicode(uint32_t unicode, uint8_t& character);
