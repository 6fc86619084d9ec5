// The seam to the machine for the DOS build: far memory, ports and the window function by
// machine instructions; console, keyboard and files through DOS (interrupt 21h).
#include "../platform.h"

#include "../vga_registers.h"
#include "dos.h"

extern "C" void noWindowFunction();

// Each far access loads ES with the segment and restores it from DS afterwards, as the
// compiler's own string instructions count on ES = DS. Blocks move four bytes at a time and
// then the last few: a repeated string instruction costs about the same a step whatever its
// width, on a 386 as in DOSBox.
void farCopy(FarPointer destination, const uint8_t* source, uint16_t count) {
    uint32_t offset = destination.offset;
    uint32_t dwords = count >> 2;
    uint32_t bytes = count & 3u;
    asm volatile("movw %w[segment], %%es\n\t"
                 "rep movsl\n\t"
                 "movl %[bytes], %%ecx\n\t"
                 "rep movsb\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "+D"(offset), "+S"(source), "+c"(dwords)
                 : [segment] "r"(destination.segment), [bytes] "r"(bytes)
                 : "memory");
}

void farFill(FarPointer destination, uint8_t value, uint16_t count) {
    uint32_t offset = destination.offset;
    uint32_t dwords = count >> 2;
    uint32_t bytes = count & 3u;
    asm volatile("movw %w[segment], %%es\n\t"
                 "rep stosl\n\t"
                 "movl %[bytes], %%ecx\n\t"
                 "rep stosb\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "+D"(offset), "+c"(dwords)
                 : [segment] "r"(destination.segment), [bytes] "r"(bytes), "a"(value * 0x01010101u)
                 : "memory");
}

uint8_t farReadByte(FarPointer address) {
    uint8_t value;
    asm volatile("movw %w[segment], %%es\n\t"
                 "movb %%es:(%%bx), %[value]\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : [value] "=q"(value)
                 : [segment] "r"(address.segment), "b"(address.offset)
                 : "memory");
    return value;
}

void farWriteByte(FarPointer address, uint8_t value) {
    asm volatile("movw %w[segment], %%es\n\t"
                 "movb %[value], %%es:(%%bx)\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 :
                 : [segment] "r"(address.segment), "b"(address.offset), [value] "q"(value)
                 : "memory");
}

// The window function is 16-bit code that ends with a far return; it may change any
// general register, so all of them, and BP, are given up or saved around it.
void farCallWindowFunction(FarPointer function, uint8_t window, uint16_t position) {
    uint32_t ax = Vbe::windowControl;
    uint32_t bx = window;
    uint32_t dx = position;
    uint32_t si = reinterpret_cast<uintptr_t>(&function);
    uint32_t cx, di;
    asm volatile("pushl %%ebp\n\t"
                 "lcallw *(%%si)\n\t"
                 "popl %%ebp\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es\n\t"
                 "cld"
                 : "+a"(ax), "+b"(bx), "+d"(dx), "+S"(si), "=c"(cx), "=D"(di)
                 :
                 : "memory", "cc");
}

FarPointer noWindowFunctionAddress() {
    return FarPointer{nearAddress(reinterpret_cast<const void*>(&noWindowFunction)),
                      codeSegment()};
}


namespace {

void writeStandardError(const char* text, size_t length) {
    DosRegisters r{};
    r.ax = DosFunction::writeFile << 8;
    r.bx = standardError;
    r.cx = static_cast<uint16_t>(length);
    r.dx = nearAddress(text);
    dosCall(r);
}

}  // namespace

// The error stream is a text stream, as in DOS C libraries: each line break goes out as a
// carriage return and a line feed, or the console would not return to the first column.
// DOS keeps no buffer of its own for it, so every write is on the screen at once.
void platformWriteError(const char* text, size_t length) {
    size_t start = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != '\n') continue;
        writeStandardError(text + start, i - start);
        writeStandardError("\r\n", 2);
        start = i + 1;
    }
    if (start < length) writeStandardError(text + start, length - start);
}

// The keyboard is read through DOS rather than the BIOS, so that a redirected standard input
// answers the key waits, and with DOS's check for Ctrl+Break.
int16_t platformReadKey() {
    DosRegisters r{};
    r.ax = DosFunction::readKeyNoEcho << 8;
    dosCall(r);
    return r.ax & 0xFF;
}

int16_t platformKeyWaiting() {
    DosRegisters r{};
    r.ax = DosFunction::inputStatus << 8;
    dosCall(r);
    return (r.ax & 0xFF) != 0;
}

namespace {

int16_t openForRead(const char* path) {
    DosRegisters r{};
    r.ax = DosFunction::openFile << 8 | openForReading;
    r.dx = nearAddress(path);
    if (!dosCall(r)) return -1;
    return static_cast<int16_t>(r.ax);
}

bool isDirectory(const char* path) {
    DosRegisters r{};
    r.ax = DosFunction::fileAttributes << 8;
    r.dx = nearAddress(path);
    return dosCall(r) && (r.cx & attributeDirectory) != 0;
}

bool isDevice(int16_t handle) {
    DosRegisters r{};
    r.ax = DosFunction::ioControl << 8;
    r.bx = static_cast<uint16_t>(handle);
    return dosCall(r) && (r.dx & deviceInformationIsDevice) != 0;
}

}  // namespace

// A directory exists, though DOS cannot open it: like a device, it then fails as a GIF.
int16_t platformAccess(const char* path) {
    int16_t handle = openForRead(path);
    if (handle < 0) return isDirectory(path) ? 0 : -1;
    platformCloseFile(handle);
    return 0;
}

// DOS opens a device name (CON, AUX, NUL, COM1, CLOCK$, ..., with any extension) in every
// folder; reading one would wait for the keyboard or the line, so only files are read.
int16_t platformOpenFile(const char* path) {
    int16_t handle = openForRead(path);
    if (handle < 0 || !isDevice(handle)) return handle;
    platformCloseFile(handle);
    return -1;
}

int32_t platformReadFile(int16_t handle, void* buffer, uint16_t count) {
    DosRegisters r{};
    r.ax = DosFunction::readFile << 8;
    r.bx = static_cast<uint16_t>(handle);
    r.cx = count;
    r.dx = nearAddress(buffer);
    if (!dosCall(r)) return -1;
    return r.ax;
}

void platformCloseFile(int16_t handle) {
    DosRegisters r{};
    r.ax = DosFunction::closeFile << 8;
    r.bx = static_cast<uint16_t>(handle);
    dosCall(r);
}
