#!/usr/bin/env python3
"""Compiles documents with two zemc binaries and reports any difference in
what they print or the script they write (timestamps aside).

    compare_compiles.py OLD_ZEMC NEW_ZEMC FILE_OR_DIR...

A file under a directory named fuzz-corpus, fuzz-seeds or regressions is a
fuzz input (a selector byte, two more when it injects a fault, then the
document; see fuzz_input.h); any other file is a document. Each document
is compiled in mode 2, mode 2 with -vt and mode 3, each with and without
-w all, and each for Python 3 (-p3). Exit status 1 when anything differs.
"""
import os
import re
import subprocess
import sys
import tempfile

TIMESTAMP = re.compile(rb"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}")
FUZZ_DIRS = ("fuzz-corpus", "fuzz-seeds", "regressions")
RUNS = (["-m2"], ["-m2", "-vt"], ["-m3"],
        ["-m2", "-wall"], ["-m2", "-vt", "-wall"], ["-m3", "-wall"],
        ["-m2", "-p3"], ["-m2", "-vt", "-p3"], ["-m3", "-p3"])


def document_of(path):
    data = open(path, "rb").read()
    if os.path.basename(os.path.dirname(path)) not in FUZZ_DIRS:
        return data
    if not data:
        return data
    start = 3 if data[0] & 0x80 and len(data) >= 3 else 1
    return data[start:]


def compile_once(zemc, source, script, options):
    if os.path.exists(script):
        os.unlink(script)
    out = subprocess.run([zemc] + options + ["-s" + source, "-d" + script],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         timeout=120).stdout
    written = open(script, "rb").read() if os.path.exists(script) else None
    return TIMESTAMP.sub(b"T", out), written and TIMESTAMP.sub(b"T", written)


def files_of(arguments):
    for argument in arguments:
        if os.path.isdir(argument):
            for root, _, names in os.walk(argument):
                for name in sorted(names):
                    if not name.endswith(".md"):
                        yield os.path.join(root, name)
        else:
            yield argument


def main():
    if len(sys.argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    old, new = sys.argv[1], sys.argv[2]
    differ = compared = 0
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "source.xml")
        script = os.path.join(scratch, "out.py")
        for path in files_of(sys.argv[3:]):
            with open(source, "wb") as f:
                f.write(document_of(path))
            for options in RUNS:
                compared += 1
                if (compile_once(old, source, script, options) !=
                        compile_once(new, source, script, options)):
                    differ += 1
                    print("differs: %s %s" % (path, " ".join(options)))
    print("%d compiles compared, %d differ" % (compared, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
