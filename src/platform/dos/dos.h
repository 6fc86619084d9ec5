// The DOS services the runtime uses, through interrupt 21h, and the program's own segment.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Interrupt 21h function numbers, in AH.
namespace DosFunction {
constexpr uint8_t readKeyNoEcho = 0x08;     // AL = character; Ctrl+Break or Ctrl+C: int 23h
constexpr uint8_t inputStatus = 0x0B;       // AL = FFh when a character is waiting
constexpr uint8_t setTransferArea = 0x1A;   // DS:DX = disk transfer area
constexpr uint8_t setVector = 0x25;         // AL = interrupt, DS:DX = handler
constexpr uint8_t openFile = 0x3D;          // AL = access mode, DS:DX = name; AX = handle
constexpr uint8_t closeFile = 0x3E;         // BX = handle
constexpr uint8_t readFile = 0x3F;          // BX = handle, CX = count, DS:DX = buffer
constexpr uint8_t writeFile = 0x40;         // BX = handle, CX = count, DS:DX = buffer
constexpr uint8_t fileAttributes = 0x43;    // AL = 0 get, DS:DX = name; CX = attributes
constexpr uint8_t ioControl = 0x44;         // AL = 0 device information, BX = handle; DX
constexpr uint8_t duplicateHandle = 0x45;   // BX = handle; AX = new handle
constexpr uint8_t forceDuplicate = 0x46;    // BX = handle, CX = handle made to refer to it
constexpr uint8_t resizeBlock = 0x4A;       // ES = block, BX = paragraphs
constexpr uint8_t execute = 0x4B;           // AL = 0, DS:DX = path, ES:BX = parameter block
constexpr uint8_t terminate = 0x4C;         // AL = exit status
constexpr uint8_t childStatus = 0x4D;       // AL = the child's exit status
constexpr uint8_t findFirst = 0x4E;         // CX = attributes, DS:DX = pattern
constexpr uint8_t findNext = 0x4F;
constexpr uint8_t createFile = 0x3C;        // CX = attributes, DS:DX = name; AX = handle
}  // namespace DosFunction

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t breakInterrupt = 0x23;          // called by DOS on Ctrl+Break or Ctrl+C
constexpr uint8_t criticalErrorInterrupt = 0x24;  // called by DOS when a device fails
constexpr uint8_t criticalErrorFail = 3;          // the handler's answer: fail the DOS call
constexpr uint16_t standardInput = 0;
constexpr uint16_t standardOutput = 1;
constexpr uint16_t standardError = 2;
constexpr uint8_t openForReading = 0x00;
constexpr uint16_t attributeDirectory = 0x10;   // of a directory entry
constexpr uint16_t deviceInformationIsDevice = 0x80;  // IOCTL 4400h, DX bit 7: a character device

// The registers of one interrupt 21h call, in and out. None of the calls used here takes or
// changes a segment register other than DS, which already is the program's segment.
struct DosRegisters {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
};

// Calls interrupt 21h; returns true when DOS reports success (carry flag clear).
inline bool dosCall(DosRegisters& r) {
    bool carry;
    asm volatile("int $0x21"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                   "=@ccc"(carry)
                 :
                 : "memory");
    return !carry;
}

inline uint16_t nearAddress(const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

inline uint16_t codeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// The 256-byte program segment prefix at offset 0 of the program's segment.
struct ProgramSegmentPrefix {
    uint8_t exitCall[2];
    uint16_t memoryTopSegment;      // 02h: first paragraph past the program's block
    uint8_t reserved1[0x2C - 0x04];
    uint16_t environmentSegment;    // 2Ch
    uint8_t reserved2[0x80 - 0x2E];
    uint8_t commandTailLength;      // 80h
    char commandTail[127];          // 81h, ended by a carriage return
};
static_assert(sizeof(ProgramSegmentPrefix) == 256, "PSP layout");

extern "C" ProgramSegmentPrefix programSegmentPrefix;

// Far byte reads for the runtime's own use (the environment block).
inline uint8_t peekFar(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%es\n\t"
                 "movb %%es:(%%bx), %0\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "=q"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

// Runtime start-up, in startup.cpp; heap set-up, in heap.cpp.
void heapInitialise(uint16_t first, uint16_t limit);
