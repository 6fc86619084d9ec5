# An interrupt 21h handler for the test runs that does what DOS does when the user presses
# Ctrl+Break, or when a disk fails, at a chosen point of the program's run:
#   breakAtWait = n: at the n-th key wait (AH=07h or 08h), interrupt 23h, as DOS calls it on
#                    Ctrl+Break; a handler that returns has not ended the program, which is
#                    then ended with status 3;
#   breakAtRead = n: the same at the n-th read of a file (AH=3Fh, a handle above 4);
#   failAtRead = n:  at the n-th read of a file, interrupt 24h as for a drive that is not
#                    ready; Fail (3) fails the read with error 53h, Abort (2) ends the program
#                    with status 2 as DOS does, Retry and Ignore let the read go ahead;
#   fullAtWrite = n: from the n-th write to standard output (AH=40h, handle 1) on, each write
#                    writes nothing and says so in AX, with no error, as DOS answers when the
#                    disk of a redirected output is full.
# Everything else goes straight on to the previous handler.

    .code16
    .section .text.faultHook, "ax"
    .globl faultHook
faultHook:
    cmpb $0x07, %ah
    je keyWait
    cmpb $0x08, %ah
    je keyWait
    cmpb $0x3F, %ah
    je fileRead
    cmpb $0x40, %ah
    je outputWrite
onwards:
    ljmpw *%cs:previousFaultHandler

keyWait:
    cmpw $0, %cs:breakAtWait
    je onwards
    decw %cs:breakAtWait
    jnz onwards
    jmp pressBreak

fileRead:
    cmpw $4, %bx
    jbe onwards
    cmpw $0, %cs:breakAtRead
    je 1f
    decw %cs:breakAtRead
    jz pressBreak
1:
    cmpw $0, %cs:failAtRead
    je onwards
    decw %cs:failAtRead
    jnz onwards

    # AH: a read (bit 0 clear) in the data area (bits 1-2), Fail, Retry and Ignore allowed
    # (bits 3-5); AL: drive C:; DI: error 2, drive not ready; BP:SI: the device header.
    pushw %ax
    pushw %bp
    pushw %si
    pushw %di
    movw $0x3E02, %ax
    movw $2, %di
    movw %cs, %bp
    movw $deviceHeader, %si
    int $0x24
    popw %di
    popw %si
    popw %bp
    cmpb $3, %al
    je failTheRead
    cmpb $2, %al
    je abortTheProgram
    popw %ax
    jmp onwards
failTheRead:
    popw %ax
    movw $0x53, %ax
    pushw %bp
    movw %sp, %bp
    orw $1, 6(%bp)          # carry set in the flags the IRET takes back
    popw %bp
    iretw
abortTheProgram:
    popw %ax
    movw $0x4C02, %ax
    jmp onwards

outputWrite:
    cmpw $1, %bx
    jne onwards
    cmpw $0, %cs:fullAtWrite
    je onwards
    cmpw $1, %cs:fullAtWrite
    je diskFull
    decw %cs:fullAtWrite
    jmp onwards
diskFull:
    xorw %ax, %ax
    pushw %bp
    movw %sp, %bp
    andw $0xFFFE, 6(%bp)    # carry clear: a short write is no error
    popw %bp
    iretw

pressBreak:
    int $0x23
    movw $0x4C03, %ax
    jmp onwards

# The answer of a parent's Ctrl+Break handler that lets the program go on.
    .globl ignoreBreak
ignoreBreak:
    iretw

# The answer of a user at DOS's own "Abort, Retry, Fail?" prompt who picks Abort.
    .globl abortOnCriticalError
abortOnCriticalError:
    movb $2, %al
    iretw

    .section .data.faultHook, "aw"
    .globl previousFaultHandler, breakAtWait, breakAtRead, failAtRead, fullAtWrite
previousFaultHandler:
    .word 0, 0
breakAtWait:
    .word 0
breakAtRead:
    .word 0
failAtRead:
    .word 0
fullAtWrite:
    .word 0
deviceHeader:
    .word 0xFFFF, 0xFFFF, 0x0840, 0, 0
    .ascii "FAULTY  "

    .section .note.GNU-stack, "", @progbits
