# -*- coding: utf-8 -*-
"""The JSON files zemtest reads (case files, coverage files, recordings),
read whole or refused in one line: what is no regular file (a folder, a
device such as /dev/zero), what is not UTF-8 or not JSON, NaN and the
infinities (no JSON), what nests deeper than any file of these formats
does, and a text holding a lone surrogate, which no output could hold."""

import json
import json.scanner
import os
import re
import stat
import sys

from zemkit import OneLine, TEXT
from zemoutput import BadInput

# Deeper than any case file (an answer of lists of lists) or coverage
# file (document, trade, step, node, jump) nests.
MAX_DEPTH = 64
# A surrogate left alone by the decoder: JSON's "\ud800" without its pair.
# A narrow Python 2 keeps pairs as surrogates too, and is not checked.
_LONE_SURROGATE = (re.compile(u"[\ud800-\udfff]") if sys.maxunicode > 0xffff else None)


def _NoConstant(name):
    raise ValueError("%s is no JSON value" % name)


def _JsonError(text, error):
    """The error with its line: Python 2's C scanner leaves the line out of
    some, which its Python scanner names."""
    if "line" in str(error):
        return OneLine(error)
    decoder = json.JSONDecoder(parse_constant=_NoConstant)
    decoder.scan_once = json.scanner.py_make_scanner(decoder)
    try:
        decoder.decode(text)
    except ValueError as again:
        return OneLine(again)
    return OneLine(error)


def ReadJson(path):
    """The file's JSON value; BadInput names the file and the fault."""
    try:
        if not stat.S_ISREG(os.stat(path).st_mode):
            raise BadInput("%s: not a regular file" % path)
        with open(path, "rb") as handle:
            data = handle.read()
    except (IOError, OSError) as error:
        raise BadInput("%s: cannot read: %s" % (path, getattr(error, "strerror", None) or error))
    except (TypeError, ValueError):
        raise BadInput("%r: a path holding a NUL" % path)
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise BadInput("%s: not UTF-8 text" % path)
    return ParseJson(text, path)


def ParseJson(text, where):
    """The text's JSON value, held to what ReadJson holds a file to."""
    try:
        value = json.loads(text, parse_constant=_NoConstant)
    except ValueError as error:
        raise BadInput("%s: not JSON: %s" % (where, _JsonError(text, error)))
    except RuntimeError:  # the parser's recursion: nested deeper than Python goes
        raise BadInput("%s: nests deeper than %d" % (where, MAX_DEPTH))
    _Check(value, where)
    return value


def _Check(value, path):
    """Walks the value without recursion: its depth and its texts."""
    stack = [(value, 1)]
    while stack:
        item, depth = stack.pop()
        if isinstance(item, TEXT):
            if _LONE_SURROGATE is not None and _LONE_SURROGATE.search(item):
                raise BadInput("%s: a text holds a lone surrogate (%s), which is no character"
                               % (path, json.dumps(item)[:40]))
            continue
        if not isinstance(item, (dict, list)):
            continue
        if depth > MAX_DEPTH:
            raise BadInput("%s: nests deeper than %d" % (path, MAX_DEPTH))
        if isinstance(item, dict):
            stack.extend((key, depth) for key in item)
            stack.extend((child, depth + 1) for child in item.values())
        else:
            stack.extend((child, depth + 1) for child in item)
