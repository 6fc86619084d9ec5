// HEAPTEST.COM: the DOS runtime's heap on the real target. Writes one line per case to the
// standard error stream, "ok NAME" or "FAIL NAME", which the DOSBox suite reads.
#include <stddef.h>
#include <stdint.h>

#include "../../src/platform/dos/include/stdlib.h"
#include "../../src/platform/dos/include/string.h"
#include "../../src/platform/platform.h"

namespace {

void say(const char* text) { platformWriteError(text, strlen(text)); }

void report(const char* name, bool good) {
    say(good ? "ok " : "FAIL ");
    say(name);
    say("\n");
}

uint16_t stackPointer() {
    uint16_t sp;
    asm volatile("movw %%sp, %0" : "=r"(sp));
    return sp;
}

uintptr_t end(void* block, size_t size) { return reinterpret_cast<uintptr_t>(block) + size; }

// Fills the heap with blocks of one size; gives how many there were, and whether every one
// stayed below the stack's 8 KB (and so far away from the stack pointer).
int fill(void** blocks, int capacity, size_t size, bool* belowStack) {
    int n = 0;
    *belowStack = true;
    uintptr_t stackBottom = stackPointer() - 4096;
    while (n < capacity) {
        void* p = malloc(size);
        if (!p) break;
        if (end(p, size) > stackBottom) *belowStack = false;
        memset(p, 0xA5, size);
        blocks[n++] = p;
    }
    return n;
}

void* blocks[512];

}  // namespace

int main(int, char**) {
    bool belowStack;
    int count = fill(blocks, 512, 1000, &belowStack);
    report("malloc-fills-then-gives-null", count > 20 && count < 512);
    report("blocks-stay-below-the-stack", belowStack);
    report("full-heap-refuses-more", malloc(1000) == nullptr);
    void* crumbs[64];
    int crumbCount = fill(crumbs, 64, 16, &belowStack);
    report("the-last-bytes-stay-below-the-stack", crumbCount < 64 && belowStack);
    for (int i = 0; i < crumbCount; ++i) free(crumbs[i]);

    for (int i = 0; i < count; i += 2) free(blocks[i]);
    void* reused = malloc(900);
    report("freed-holes-are-reused", reused != nullptr);
    report("a-block-larger-than-any-hole-fails", malloc(3000) == nullptr);
    free(reused);
    for (int i = 1; i < count; i += 2) free(blocks[i]);

    void* big = malloc(20000);
    report("freed-neighbours-merge", big != nullptr);
    free(big);

    int again = fill(blocks, 512, 1000, &belowStack);
    report("everything-freed-comes-back", again == count);
    for (int i = 0; i < again; ++i) free(blocks[i]);

    char* grown = static_cast<char*>(malloc(100));
    for (int i = 0; i < 100; ++i) grown[i] = static_cast<char>(i);
    char* blocker = static_cast<char*>(malloc(10));
    char* moved = static_cast<char*>(realloc(grown, 5000));
    bool kept = moved != nullptr;
    for (int i = 0; kept && i < 100; ++i) kept = moved[i] == static_cast<char>(i);
    report("realloc-moves-and-keeps-the-contents", kept && moved != grown);
    char* shrunk = static_cast<char*>(realloc(moved, 50));
    report("realloc-shrinks-in-place", shrunk == moved && shrunk[49] == 49);
    free(shrunk);
    free(blocker);

    report("request-over-64k-fails", malloc(70000) == nullptr && malloc(0xFFFFu) == nullptr);
    report("calloc-overflow-fails", calloc(0x10000, 0x10000) == nullptr && calloc(300, 300) == nullptr);
    uint8_t* zeroed = static_cast<uint8_t*>(calloc(100, 10));
    bool zero = zeroed != nullptr;
    for (int i = 0; zero && i < 1000; ++i) zero = zeroed[i] == 0;
    report("calloc-clears", zero);
    free(zeroed);
    report("realloc-of-null-allocates", realloc(nullptr, 10) != nullptr);

    struct Small { char bytes[16]; };
    struct Large { char bytes[60000]; };
    report("new-nothrow-allocates", new (noThrow) Small != nullptr);
    report("new-nothrow-gives-null-when-full", new (noThrow) Large == nullptr);

    platformHeapRanShort();
    void* met = malloc(100);
    bool quietWhenMet = platformHeapRanShort() == 0;
    bool refusedIsTold = malloc(60000) == nullptr && platformHeapRanShort() == 1;
    bool toldOnce = platformHeapRanShort() == 0;
    report("a-refused-request-is-told-once", met != nullptr && quietWhenMet && refusedIsTold && toldOnce);
    free(met);
    return 0;
}
