# An interrupt 21h handler for the test runs: before each keyboard read without echo
# (AH=07h or 08h) it counts the key wait and, when announceKeyWaits is set, creates the file
# W0001.FLG, W0002.FLG, ... in the current folder, so that the harness outside DOSBox knows
# that the program waits for a key, and takes its screenshot. Everything else goes straight
# on to the previous handler.

    .code16
    .section .text.keywaitHook, "ax"
    .globl keywaitHook
keywaitHook:
    cmpb $0x07, %ah
    je announce
    cmpb $0x08, %ah
    je announce
    ljmpw *%cs:previousDosHandler

announce:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %ds
    movw %cs, %ax
    movw %ax, %ds

    # Count up the four digits of the name.
    movw $flagName + 4, %bx
1:
    incb (%bx)
    cmpb $'9', (%bx)
    jbe 2f
    movb $'0', (%bx)
    decw %bx
    jmp 1b
2:
    cmpb $0, announceKeyWaits
    je 3f
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $flagName, %dx
    pushfw
    lcallw *previousDosHandler
    jc 3f
    movw %ax, %bx
    movb $0x3E, %ah
    pushfw
    lcallw *previousDosHandler
3:
    popw %ds
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    ljmpw *%cs:previousDosHandler

    .section .data.keywaitHook, "aw"
    .globl previousDosHandler, announceKeyWaits, flagName
previousDosHandler:
    .word 0, 0
announceKeyWaits:
    .byte 0
flagName:
    .asciz "W0000.FLG"

    .section .note.GNU-stack, "", @progbits
