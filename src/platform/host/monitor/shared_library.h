#pragma once

// A shared library opened by name when first needed, with its functions looked up into a table.
// It stays loaded to the end of the run: SDL's exit handlers and glib's state live in theirs.

#include <dlfcn.h>

#include <string>

// Looks up one function; on failure says which library lacks which name.
template <typename Function>
bool resolveSymbol(void* library, const char* soname, const char* name, Function& function, std::string& why) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) why = std::string(soname) + " has no " + name;
    return function != nullptr;
}

// One library's table, loaded at most once; `resolve(library, table, why)` fills the table.
template <typename Table>
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname) : soname_(soname) {}

    template <typename Resolve>
    const Table* load(Resolve resolve, std::string& why) {
        if (!tried_) {
            tried_ = true;
            void* library = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) {
                const char* error = dlerror();
                why_ = std::string("cannot load ") + soname_ + ": " + (error != nullptr ? error : "not found");
            } else {
                ok_ = resolve(library, table_, why_);
            }
        }
        if (!ok_) {
            why = why_;
            return nullptr;
        }
        return &table_;
    }

private:
    const char* soname_;
    bool tried_ = false;
    bool ok_ = false;
    std::string why_;
    Table table_{};
};
