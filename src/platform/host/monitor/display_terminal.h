// The screen drawn in the terminal the program runs in: graphics modes as the terminal best
// shows them (sixel or kitty images in its own pixels, else half blocks in as many colours
// as it takes, else ASCII characters), text modes as text in the PC's colours with the
// cursor where the BIOS has it. The keyboard is read in raw mode and its escape sequences
// turned into PC key codes.
#pragma once

#include "display.h"

extern const DisplayBackend terminalDisplay;
