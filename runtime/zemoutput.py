# -*- coding: utf-8 -*-
"""What zemtest's commands share (Python 2.7 and 3): their exit statuses,
the one-line error that ends a run, and how lines and files are written."""

import json
import sys

from zemkit import PYTHON3, TEXT

EXIT_PASSED = 0
EXIT_FAILED = 1
EXIT_BAD = 2


class BadInput(Exception):
    """One line naming the file, the case and what is wrong."""


def Say(text):
    """Writes a line of text to standard output as UTF-8."""
    if not isinstance(text, TEXT):
        text = text.decode("utf-8", "replace")
    data = (text + u"\n").encode("utf-8")
    if PYTHON3:
        sys.stdout.flush()
        sys.stdout.buffer.write(data)
        sys.stdout.flush()
    else:
        sys.stdout.write(data)


def Shown(value):
    return json.dumps(value, ensure_ascii=False, sort_keys=True)



def Write(path, text):
    with open(path, "wb") as handle:
        handle.write(text.encode("utf-8"))
