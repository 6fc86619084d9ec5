#!/usr/bin/python3
"""The entry of a DOS program, up to its processor check, must run on an 8086: from the
object code, every instruction between the symbols `start` and `processorChecked` is checked
for an operand- or address-size prefix and for opcodes the 8086 does not have (80186 ones
such as PUSH immediate or shifts by an immediate count, and every two-byte 0Fh opcode, which
includes the near conditional jumps of the 386).

Usage: check_entry.py PROGRAM.elf [OBJDUMP]"""

import subprocess
import sys

PREFIXES_8086 = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}
NOT_8086 = {0x0F: "two-byte opcode (80286 and later)", 0x66: "operand-size prefix",
            0x67: "address-size prefix", 0x64: "FS prefix", 0x65: "GS prefix",
            0xC0: "shift by an immediate count", 0xC1: "shift by an immediate count",
            0xC8: "ENTER", 0xC9: "LEAVE"}
NOT_8086.update({b: "80186 opcode (PUSHA, POPA, BOUND, PUSH immediate, IMUL immediate, INS, OUTS)"
                 for b in range(0x60, 0x70) if b not in NOT_8086})


def symbol(elf, name):
    out = subprocess.run(["nm", elf], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    return None


def instructions(elf, objdump, first, last):
    """(address, bytes, text) of each instruction in [first, last), in 16-bit decoding."""
    out = subprocess.run([objdump, "-d", "-m", "i8086", f"--start-address={first:#x}",
                          f"--stop-address={last:#x}", elf],
                         capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) < 2 or not parts[0].strip().endswith(":"):
            continue
        address = int(parts[0].strip()[:-1], 16)
        data = bytes(int(b, 16) for b in parts[1].split())
        if len(parts) >= 3:
            found.append([address, data, parts[2].strip()])
        elif found:
            found[-1][1] += data  # an instruction longer than one line of bytes
    return found


def main():
    elf = sys.argv[1]
    objdump = sys.argv[2] if len(sys.argv) > 2 else "objdump"
    first, last = symbol(elf, "start"), symbol(elf, "processorChecked")
    if first is None or last is None or last <= first:
        print(f"FAIL: {elf} has no stretch from start to processorChecked ({first}, {last})")
        return 1
    listing = instructions(elf, objdump, first, last)
    problems = []
    for address, data, text in listing:
        opcode = next((b for b in data if b not in PREFIXES_8086), None)
        why = NOT_8086.get(opcode)
        if why:
            problems.append(f"{address:04x}: {data.hex(' ')}  {text}: {why}")
    covered = sum(len(data) for _, data, _ in listing)
    if covered != last - first:
        problems.append(f"the listing covers {covered} bytes of {last - first}")
    for address, data, text in listing:
        print(f"  {address:04x}: {data.hex(' '):24} {text}")
    if problems:
        print("FAIL: the entry uses more than the 8086 has before its processor check:")
        for p in problems:
            print("  " + p)
        return 1
    print(f"ok: {len(listing)} instructions before the processor check, all 8086")
    return 0


if __name__ == "__main__":
    sys.exit(main())
