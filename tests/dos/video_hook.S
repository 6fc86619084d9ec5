# An interrupt 10h handler for the test runs that answers 4F00h as a VBE 2.0 BIOS may: it
# writes the whole 512-byte VbeInfoBlock, its second half a pattern that no stack survives.
# It also counts the calls whose block did not arrive all zeros. Everything else goes
# straight on to the previous handler.

    .code16
    .section .text.videoHook, "ax"
    .globl videoHook
videoHook:
    cmpw $0x4F00, %ax
    je controllerInfo
    ljmpw *%cs:previousVideoHandler

controllerInfo:
    pushfw
    pushw %ax
    pushw %cx
    pushw %di
    cld
    incw %cs:controllerCalls
    xorb %al, %al
    movw $512, %cx
    repe scasb
    je 1f
    incw %cs:unclearedBlocks
1:
    popw %di
    popw %cx
    popw %ax
    popfw

    pushfw
    lcallw *%cs:previousVideoHandler
    cmpw $0x004F, %ax
    jne 2f
    pushfw
    pushw %ax
    pushw %cx
    pushw %di
    cld
    addw $256, %di
    movw $256, %cx
    movb $0x5A, %al
    rep stosb
    popw %di
    popw %cx
    popw %ax
    popfw
2:
    iretw

    .section .data.videoHook, "aw"
    .globl previousVideoHandler, controllerCalls, unclearedBlocks
previousVideoHandler:
    .word 0, 0
controllerCalls:
    .word 0
unclearedBlocks:
    .word 0

    .section .note.GNU-stack, "", @progbits
