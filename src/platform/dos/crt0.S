# Entry of the .COM program: DOS has loaded it at offset 100h of one segment with CS, DS, ES
# and SS all pointing at the program segment prefix. The code here sizes the segment, moves
# the stack to its top, clears the BSS and hands over to dosStart, which never returns.

    .code16
    .section .text.start, "ax"
    .globl start
start:
    cld

# Everything from here to processorChecked runs on any x86 processor: 8086 instructions only,
# no operand- or address-size prefix, and only short jumps (a far conditional jump would be a
# 386 opcode). The test of the DOS build reads this stretch of the object code to hold it so.
# The 8086 and 80186 keep FLAGS bits 12-15 set; the 80286 in real mode keeps them clear.
    pushfw
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je oldProcessor
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $0x7000, %ax
    jnz processorChecked

# Nothing has changed the screen yet: one line, and the run ends there.
oldProcessor:
    movw $oldProcessorMessage, %dx
    movw $oldProcessorLength, %cx
    movw $2, %bx
    movb $0x40, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21

    .globl processorChecked
processorChecked:
    # The paragraphs DOS gave the program, counted from the PSP, at most one segment.
    movw programSegmentPrefix+2, %bx
    movw %cs, %ax
    subw %ax, %bx
    cmpw $0x1000, %bx
    jbe 1f
    movw $0x1000, %bx
1:
    # Keep only that much, so that the rest of memory is free for DOS and child programs.
    movb $0x4A, %ah
    int $0x21
    movzwl %bx, %eax
    shll $4, %eax

    # The stack, _stack_size bytes at the top of the segment; the heap runs from the BSS up to it.
    movl %eax, %ecx
    subl $_end_and_stack, %ecx
    jb noRoom
    movl %eax, %esp
    subl $4, %esp

    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    # The C code takes its first arguments in registers (-mregparm=3): the top in EAX.
    movl %esp, %eax
    addl $4, %eax
    calll dosStart

noRoom:
    movw $noRoomMessage, %dx
    movw $noRoomLength, %cx
    movw $2, %bx
    movb $0x40, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21

# The window function of the modes that have no window to move: a far return.
    .globl noWindowFunction
noWindowFunction:
    lretw

    .section .rodata
oldProcessorMessage:
    .ascii "80386 or later processor required\r\n"
    .set oldProcessorLength, . - oldProcessorMessage
noRoomMessage:
    .ascii "Not enough memory\r\n"
    .set noRoomLength, . - noRoomMessage

    .section .note.GNU-stack, "", @progbits
