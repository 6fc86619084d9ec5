// Every global of the portable program, in one place.
#include "program_globals.h"

#include <string.h>

#include "display/display_mode.h"
#include "display/flags.h"
#include "display/palette.h"
#include "display/screen.h"
#include "display/video_memory.h"
#include "main/main.h"
#include "main/option_scanner.h"

namespace {

// The tables as the program starts with them. They are taken at the first reset, which comes
// before anything has run; a copy made before main could come before the tables are filled.
struct StartState {
    DisplayMode modeTable[modeTableSize];
    uint8_t egaPaletteRegisters[sizeof ::egaPaletteRegisters];
};

StartState takeStartState() {
    StartState s;
    memcpy(s.modeTable, modeTable, sizeof modeTable);
    memcpy(s.egaPaletteRegisters, egaPaletteRegisters, sizeof egaPaletteRegisters);
    return s;
}

}  // namespace

void resetProgramGlobals() {
    static const StartState startState = takeStartState();
    memcpy(modeTable, startState.modeTable, sizeof modeTable);
    modeCount = builtInModeCount;
    blackOption = egaFlag = skipVesa = 0;
    quitRequested = 0;
    activeScreen = ActiveScreen{};
    rowCursor = RowCursor{};
    memset(paletteBuffer, 0, sizeof paletteBuffer);
    memcpy(egaPaletteRegisters, startState.egaPaletteRegisters, sizeof egaPaletteRegisters);
    optionIndex = 0;
    optionErrors = 1;
    optionCursor = nullptr;
    optionArgument = nullptr;
}
