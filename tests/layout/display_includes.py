#!/usr/bin/env python3
"""The portable display code, compiled for Linux, sees the machine only through the seam.

    display_includes.py SOURCE_ROOT COMPILER [FLAG...] -- SOURCE...

Each source is preprocessed with the program's own flags (-MM lists every header it pulls
in). The Linux platform folder may reach it only through its inline header, which holds no
model: a header of the model, the monitor or the glue in the list fails the check, named
with the source that pulled it in.
"""
import os
import subprocess
import sys

ALLOWED = {"inline_access.h"}


def headers_of(compiler, flags, source):
    result = subprocess.run([compiler, *flags, "-MM", source], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{compiler} -MM {source} failed:\n{result.stderr}")
    words = result.stdout.replace("\\\n", " ").split()
    # The first word is the object's target ("x.o:"), the second the source itself.
    return [os.path.realpath(word) for word in words[2:]]


def main():
    root = os.path.realpath(sys.argv[1])
    separator = sys.argv.index("--")
    compiler, flags, sources = sys.argv[2], sys.argv[3:separator], sys.argv[separator + 1:]
    host = os.path.join(root, "src", "platform", "host") + os.sep
    if not sources:
        sys.exit("no sources given")
    failures = []
    for source in sources:
        for header in headers_of(compiler, flags, source):
            if header.startswith(host) and os.path.relpath(header, host) not in ALLOWED:
                failures.append(f"{os.path.relpath(source, root)}: {os.path.relpath(header, root)}")
    if failures:
        print("The display code reaches the Linux platform past its inline header:")
        print("\n".join(failures))
        return 1
    print(f"{len(sources)} display sources: no header of the Linux platform but its inline one")
    return 0


if __name__ == "__main__":
    sys.exit(main())
