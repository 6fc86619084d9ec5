#!/usr/bin/python3
"""GIFVIEW.COM's first instructions run on an 8086 and an 80286, which DOSBox cannot
emulate: the unicorn CPU emulator runs the program from its first byte in real mode, with the
FLAGS register made to behave as on each processor (bits 12-15 always set on the 8086 and
80186, always clear on the 80286 in real mode). On those two the program must write one line
to the standard error stream and end with status 1, making no other DOS or BIOS call; on a
386 it must reach the symbol processorChecked without a DOS or BIOS call.

Usage: old_processors.py GIFVIEW.COM GIFVIEW.elf"""

import subprocess
import sys

from unicorn import UC_ARCH_X86, UC_HOOK_CODE, UC_HOOK_INTR, UC_MODE_16, Uc, UcError
from unicorn.x86_const import (UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CS, UC_X86_REG_CX,
                               UC_X86_REG_DS, UC_X86_REG_DX, UC_X86_REG_EFLAGS, UC_X86_REG_ES,
                               UC_X86_REG_IP, UC_X86_REG_SP, UC_X86_REG_SS)

SEGMENT = 0x1000
MESSAGE = b"80386 or later processor required\r\n"


def symbol(elf, name):
    for line in subprocess.run(["nm", elf], capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    raise SystemExit(f"FAIL: no symbol {name} in {elf}")


def run(program, stop, processor):
    """Runs the program until it ends, reaches `stop` or does something else; gives what it
    wrote to the error stream, its exit status (None if it did not end) and what happened."""
    cpu = Uc(UC_ARCH_X86, UC_MODE_16)
    cpu.mem_map(0, 0x100000)
    base = SEGMENT * 16
    psp = bytearray(256)
    psp[0:2] = b"\xCD\x20"
    psp[2:4] = (0x9FFF).to_bytes(2, "little")
    cpu.mem_write(base, bytes(psp) + program)
    for register in (UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS):
        cpu.reg_write(register, SEGMENT)
    cpu.reg_write(UC_X86_REG_SP, 0xFFFE)
    state = {"errors": b"", "status": None, "events": [], "after_popf": False}

    def on_code(uc, address, size, _):
        if state["after_popf"]:
            state["after_popf"] = False
            flags = uc.reg_read(UC_X86_REG_EFLAGS)
            if processor == "8086":
                flags |= 0xF000
            elif processor == "80286":
                flags &= ~0xF000
            uc.reg_write(UC_X86_REG_EFLAGS, flags)
        offset = address - base
        if offset == stop:
            state["events"].append("reached processorChecked")
            uc.emu_stop()
            return
        if uc.mem_read(address, 1)[0] == 0x9D:
            state["after_popf"] = True

    def on_interrupt(uc, number, _):
        ax = uc.reg_read(UC_X86_REG_AX)
        if number == 0x21 and ax >> 8 == 0x40 and uc.reg_read(UC_X86_REG_BX) == 2:
            ds = uc.reg_read(UC_X86_REG_DS)
            dx, cx = uc.reg_read(UC_X86_REG_DX), uc.reg_read(UC_X86_REG_CX)
            state["errors"] += bytes(uc.mem_read(ds * 16 + dx, cx))
            uc.reg_write(UC_X86_REG_AX, cx)
            return
        if number == 0x21 and ax >> 8 == 0x4C:
            state["status"] = ax & 0xFF
        else:
            state["events"].append(f"interrupt {number:02X}h with AX={ax:04X}h")
        uc.emu_stop()

    cpu.hook_add(UC_HOOK_CODE, on_code)
    cpu.hook_add(UC_HOOK_INTR, on_interrupt)
    try:
        cpu.emu_start(base + 0x100, base + 0x10000, count=10000)
    except UcError as e:
        state["events"].append(f"emulation stopped at IP={cpu.reg_read(UC_X86_REG_IP):04X}h: {e}")
    return state


def main():
    program = open(sys.argv[1], "rb").read()
    stop = symbol(sys.argv[2], "processorChecked")
    failed = False
    for processor in ("8086", "80286", "80386"):
        state = run(program, stop, processor)
        if processor == "80386":
            good = state["events"] == ["reached processorChecked"] and not state["errors"]
        else:
            good = state["errors"] == MESSAGE and state["status"] == 1 and not state["events"]
        print(f"{'ok' if good else 'FAIL'} {processor}: wrote {state['errors']!r}, status "
              f"{state['status']}, {', '.join(state['events']) or 'nothing else'}")
        failed |= not good
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
