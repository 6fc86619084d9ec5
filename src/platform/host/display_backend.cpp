// The display backends.
#include "display_backend.h"

#include <string.h>

namespace {

void showNowhere(const Machine&) {}
int16_t noPerson() { return -1; }

constexpr DisplayBackend backends[] = {
    {"none", true, showNowhere, noPerson},
    {"window", false, showNowhere, noPerson},
    {"terminal", false, showNowhere, noPerson},
};

}  // namespace

const DisplayBackend* findDisplayBackend(const char* name) {
    for (const DisplayBackend& backend : backends) {
        if (strcmp(backend.name, name) == 0) return &backend;
    }
    return nullptr;
}
