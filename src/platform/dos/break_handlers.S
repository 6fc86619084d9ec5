# The program's Ctrl+Break (interrupt 23h) and critical-error (interrupt 24h) handlers. DOS
# keeps the previous vectors in the program segment prefix and sets them again when the
# program ends, so nothing stays hooked after it.

    .code16
    .section .text.breakHandlers, "ax"

# DOS calls interrupt 23h from within a DOS call, on the program's own stack, once it has
# seen Ctrl+Break or Ctrl+C; any DOS call may be made from here. dosBreak ends the program.
    .globl breakHandler
breakHandler:
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    movzwl %sp, %esp
    calll dosBreak

# A disk that cannot be read (a floppy taken out, a network drive gone): the DOS call fails
# with an error, as a read error does, instead of ending the program in whatever screen mode
# it is in. Where DOS does not allow Fail for the error (AH bit 3 clear) it would take it
# for Abort: Ignore is answered then, if allowed (AH bit 5), which gives the read bad data
# that the decoder then rejects. Only AL may change.
    .globl criticalErrorHandler
criticalErrorHandler:
    testb $0x08, %ah
    jnz 1f
    testb $0x20, %ah
    jz 1f
    movb $0, %al
    iretw
1:
    movb $3, %al
    iretw

    .section .note.GNU-stack, "", @progbits
