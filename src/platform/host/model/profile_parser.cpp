// The profile file format, line by line; profile_statements.cpp says what each statement
// sets, and PROFILES.md describes them.
#include "profile_parser.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "profile_statements.h"

namespace {

constexpr size_t largestProfileBytes = 1024 * 1024;

// `adapter` first; `mode` anywhere after it; then a mode's fields after a `mode`, the card's
// before the first.
bool statement(ProfileParser& p, const ProfileStatement& s) {
    const ProfileKeyword* row = findProfileKeyword(s.keyword);
    if (row != nullptr && row->place == StatementPlace::first) return row->take(p, s);
    if (!p.sawAdapter) return p.fail("the profile must start with 'adapter vga' or 'adapter ega'");
    if (row != nullptr && row->place == StatementPlace::modeStart) return row->take(p, s);
    StatementPlace here = p.mode() != nullptr ? StatementPlace::mode : StatementPlace::card;
    if (row == nullptr || row->place != here) {
        return p.fail(std::string(here == StatementPlace::mode ? "unknown mode statement '" : "unknown statement '") +
                      s.keyword + "'");
    }
    return row->take(p, s);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> result;
    std::string word;
    while (stream >> word) result.push_back(word);
    return result;
}

std::string restAfterKeyword(const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    size_t end = line.find_first_of(" \t", start);
    size_t text = line.find_first_not_of(" \t", end);
    if (text == std::string::npos) return "";
    size_t last = line.find_last_not_of(" \t\r");
    return line.substr(text, last - text + 1);
}

}  // namespace

bool parseProfile(const std::string& text, AdapterProfile& profile, std::string& error) {
    profile = AdapterProfile();
    ProfileParser p(profile);
    std::istringstream lines(text);
    std::string line;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        std::string content = line.substr(0, line.find('#'));
        ProfileStatement s;
        s.values = words(content);
        if (s.values.empty()) continue;
        s.keyword = s.values[0];
        s.values.erase(s.values.begin());
        s.rest = restAfterKeyword(content);
        if (!statement(p, s)) {
            error = "line " + std::to_string(lineNumber) + ": " + p.error;
            return false;
        }
    }
    if (!finishMode(p) || !finishProfile(p)) {
        error = p.error;
        return false;
    }
    return true;
}

bool loadProfile(const std::string& nameOrPath, AdapterProfile& profile, std::string& error) {
    if (builtinProfile(nameOrPath, profile)) return true;
    // Checked before reading: a device or a FIFO could be read without end.
    struct stat info;
    if (stat(nameOrPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "'" + nameOrPath + "' is not a regular file";
        return false;
    }
    std::ifstream file(nameOrPath, std::ios::binary);
    if (!file) {
        std::string names;
        for (const std::string& name : builtinProfileNames()) names += name + ", ";
        error = "'" + nameOrPath + "' is neither " + names.substr(0, names.size() - 2) + " nor a readable profile file";
        return false;
    }
    std::string text(largestProfileBytes + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > largestProfileBytes) {
        error = "'" + nameOrPath + "' is larger than 1 MiB, too large for a profile";
        return false;
    }
    if (!parseProfile(text, profile, error)) {
        error = nameOrPath + ": " + error;
        return false;
    }
    profile.name = nameOrPath;
    return true;
}
