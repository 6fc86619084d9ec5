"""The documents follow the code: every GIFVIEW_* variable the program reads, every option,
every built-in adapter and every terminal form is named in the manual page and the README
(the adapters in PROFILES.md too, the options in the DOS release's GIFVIEW.TXT). Each list is read from the table the program itself uses.

    docs_tests.py SOURCE_ROOT
"""
import os
import re
import sys

root = sys.argv[1]


def read(path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def sources():
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


def variables():
    """The GIFVIEW_* names the program looks up: string literals of the sources."""
    found = set()
    for path in sources():
        with open(path, encoding="utf-8") as f:
            found.update(re.findall(r'"(GIFVIEW_[A-Z_]+)"', f.read()))
    return sorted(found)


def table(path, start, row):
    """The first strings of the rows of the table that begins at `start`, up to its '};'."""
    text = read(path)
    at = text.index(start)
    return re.findall(row, text[at:text.index("};", at)])


def options():
    return table("src/main/main.cpp", "constexpr Option options[]", r"\{'(\w)',")


def adapters():
    default = re.search(r'defaultAdapterName\[\] = "([^"]+)"', read("src/platform/host/model/adapter_profile.h"))
    names = table("src/platform/host/model/adapter_profile.cpp", "const BuiltinAdapter builtinAdapters[]",
                  r'\{(?:"([^"]+)"|defaultAdapterName),')
    return [name or default.group(1) for name in names]


def terminal_forms():
    return table("src/platform/host/monitor/terminal_abilities.cpp", "{\"sixel\"", r'\{"([^"]+)", TerminalChoice')


def manual():
    # roff writes a minus as \- and may set a word in bold with .B or .BR.
    return read("doc/gifview.1").replace("\\-", "-")


def main():
    man, readme, profiles = manual(), read("README.md"), read("src/platform/host/model/PROFILES.md")
    release_text = read("doc/dos/GIFVIEW.TXT")
    missing = []

    def need(document, name, text, pattern):
        if not re.search(pattern, text, re.MULTILINE):
            missing.append("%s does not name %s" % (document, name))

    lists = {"variables": variables(), "options": options(), "adapters": adapters(),
             "terminal forms": terminal_forms()}
    for what, names in lists.items():
        if not names:
            missing.append("no %s found in the sources: the test no longer reads their table" % what)
    for name in lists["variables"]:
        need("the manual page", name, man, r"^\.B %s$" % name)
        need("the README", name, readme, r"`%s`" % name)
    for letter in lists["options"]:
        need("the manual page", "-" + letter, man, r"^\.B -%s$" % letter)
        need("the README", "-" + letter, readme, r"`-%s`" % letter)
        need("GIFVIEW.TXT", "-" + letter, release_text, r"^  -%s " % letter)
    for name in lists["adapters"]:
        word = re.escape(name)
        need("the manual page", "the adapter " + name, man, r"^\.BR? %s( ,)?$" % word)
        need("the README", "the adapter " + name, readme, r"`%s`" % word)
        need("PROFILES.md", "the adapter " + name, profiles, r"^\| `%s`" % word)
    for name in lists["terminal forms"]:
        word = re.escape(name)
        need("the manual page", "the terminal form " + name, man, r"^\.BR? %s( ,)?$" % word)
        need("the README", "the terminal form " + name, readme, r"`%s`" % word)
    for line in missing:
        print("FAILED: " + line)
    print("%d names checked, %d missing" % (sum(len(v) for v in lists.values()), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
