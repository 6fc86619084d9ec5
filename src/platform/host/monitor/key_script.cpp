// Key names to PC codes.
#include "key_script.h"

#include <strings.h>

namespace {

struct NamedKey {
    const char* name;
    KeyStroke key;
};

constexpr NamedKey namedKeys[] = {
    {"esc", {27, 0}},   {"enter", {13, 0}}, {"space", {32, 0}}, {"tab", {9, 0}},
    {"backspace", {8, 0}},
    {"up", {0, 72}},    {"down", {0, 80}},  {"left", {0, 75}},  {"right", {0, 77}},
    {"home", {0, 71}},  {"end", {0, 79}},   {"pgup", {0, 73}},  {"pgdn", {0, 81}},
    {"ins", {0, 82}},   {"del", {0, 83}},
    {"f1", {0, 59}},    {"f2", {0, 60}},    {"f3", {0, 61}},    {"f4", {0, 62}},
    {"f5", {0, 63}},    {"f6", {0, 64}},    {"f7", {0, 65}},    {"f8", {0, 66}},
    {"f9", {0, 67}},    {"f10", {0, 68}},
};

bool keyFromName(const std::string& name, KeyStroke& key) {
    if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) {
        key = {static_cast<uint8_t>(name[0]), 0};
        return true;
    }
    for (const NamedKey& named : namedKeys) {
        if (strcasecmp(named.name, name.c_str()) == 0) {
            key = named.key;
            return true;
        }
    }
    return false;
}

}  // namespace

bool parseKeyList(const std::string& text, std::vector<KeyStroke>& keys, std::string& error) {
    keys.clear();
    if (text.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        KeyStroke key{};
        if (!keyFromName(name, key)) {
            error = "'" + name + "' is not a key (a printable character, esc, enter, space, tab, "
                    "backspace, up, down, left, right, home, end, pgup, pgdn, ins, del, f1-f10)";
            return false;
        }
        keys.push_back(key);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}
