// The statements of a profile file, one table: what the parser takes, and the tables of
// PROFILES.md, which a test holds to it.
#pragma once

#include <string>
#include <vector>

#include "adapter_profile.h"

// What the parser has seen so far.
struct ProfileParser {
    explicit ProfileParser(AdapterProfile& target) : profile(target) {}

    AdapterProfile& profile;
    std::string error;
    bool sawAdapter = false;
    bool memorySet = false;
    bool totalMemorySet = false;
    int modeIndex = -1;  // the mode being described, an index as the vector may grow
    bool pitchSet = false;
    bool resolutionSet = false;

    VesaModeInfo* mode() { return modeIndex < 0 ? nullptr : &profile.modes[modeIndex]; }

    bool fail(const std::string& message) {
        error = message;
        return false;
    }
};

// One line: its keyword, the values after it, and the rest of the line as written.
struct ProfileStatement {
    std::string keyword;
    std::vector<std::string> values;
    std::string rest;
};

// Where a statement may stand: first of all, before the first `mode` (the card), as the
// start of a mode, or after it (the mode's fields).
enum class StatementPlace { first, card, modeStart, mode };

struct ProfileKeyword {
    const char* forms;    // as PROFILES.md writes them: "`memory KB`"
    const char* meaning;  // PROFILES.md's second column
    const char* fallback; // its third: the default, or "required"
    StatementPlace place;
    bool (*take)(ProfileParser& p, const ProfileStatement& s);
};

// The keyword a row's forms name: the first word in backticks.
std::string keywordOf(const ProfileKeyword& row);
// The row of this keyword, or null.
const ProfileKeyword* findProfileKeyword(const std::string& keyword);
// PROFILES.md's table of the card (places first and card) or of one mode, row by row.
std::vector<std::string> profileKeywordRows(bool modeTable);

// What the parser checks once a mode's statements or the whole profile are read.
bool finishMode(ProfileParser& p);
bool finishProfile(ProfileParser& p);
