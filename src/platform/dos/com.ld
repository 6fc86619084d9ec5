/* Layout of a tiny-model .COM program: code, constants, data and BSS in one segment after
   the 256-byte program segment prefix, then the heap, then the 8 KB stack at the top. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(start)

SECTIONS
{
    programSegmentPrefix = 0;
    /* The stack's size, named here once: the start-up code and the heap read this symbol. */
    _stack_size = 8192;
    . = 0x100;

    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    _end = .;
    _end_and_stack = _end + _stack_size;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors)
    }
}

/* DOS loads a .COM file into the segment whose end the stack occupies; the file must leave
   room for the stack and some heap. */
ASSERT(__image_end <= 0xE000, "the program image is too large for one segment")
ASSERT(_end_and_stack + 16384 <= 0x10000, "no room left for the heap and the stack")
