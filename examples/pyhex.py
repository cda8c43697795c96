# -*- coding: utf-8 -*-
"""Print a Python source file as the hexadecimal text of a PyFunction's
<Data> element (Python 2.7 or 3).

    python2.7 examples/pyhex.py examples/inline/CheckAmount.py

The source keeps its own bytes (GBK in the examples) and must define
INLINE_<Name>(__REQ__,__RSP__), the name inline nodes call.
"""

import binascii
import sys


def main(paths):
    if not paths:
        sys.stderr.write("usage: pyhex.py SOURCE.py...\n")
        return 2
    for path in paths:
        with open(path, "rb") as handle:
            data = handle.read()
        sys.stdout.write(binascii.hexlify(data).decode("ascii").upper() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
