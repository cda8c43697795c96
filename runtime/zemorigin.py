# -*- coding: utf-8 -*-
"""Where a line of a compiled script comes from in its document (Python
2.7 and 3), so that Python's complaint about a script it cannot read names
what the user wrote, not a line of a file zemc generated.

An inline function's code is copied unchanged right after the comment
that names it ("INLINE: INLINE_<name>(...)"), so its lines map one to one
onto the lines of its `Data`. Any other line belongs to the generated
function around it (`def NAME(` at the start of a line), whose element the
model names: the arguments and debug code of a node land there, each on
a line of its own, where its text is found.
"""

import binascii
import re

from zemprobe import Document

_INLINE_HEADER = re.compile(br"^INLINE: INLINE_(\S+?)\(")
_DEFINITION = re.compile(br"^def (\w+)\(")
_PY_FUNCTION = re.compile(br"<PyFunction\b.*?</PyFunction>", re.S)
_NAME = re.compile(br"<Name>\s*(.*?)\s*</Name>", re.S)
_DATA = re.compile(br"<Data>(.*?)</Data>", re.S)


def _Lines(path):
    with open(path, "rb") as handle:
        return handle.read().split(b"\n")


def _Place(data, offset):
    """line:column (1-based, in bytes) of an offset of the document."""
    line = data.count(b"\n", 0, offset) + 1
    return "%d:%d" % (line, offset - (data.rfind(b"\n", 0, offset) + 1) + 1)


def _Code(text):
    """A PyFunction's Data: hex of its code, or the code itself."""
    compact = re.sub(br"\s+", b"", text)
    try:
        return binascii.unhexlify(compact)
    except (TypeError, ValueError, binascii.Error):
        return text


def PyFunctions(document):
    """name -> (place of its Data element, how many lines its code has),
    the first definition of a name only, as the module keeps it."""
    with open(document, "rb") as handle:
        data = handle.read()
    functions = {}
    for match in _PY_FUNCTION.finditer(data):
        name = _NAME.search(match.group(0))
        code = _DATA.search(match.group(0))
        if name is None or code is None:
            continue
        key = name.group(1).decode("gbk", "replace")
        if key not in functions:
            functions[key] = (_Place(data, match.start() + code.start()),
                              len(_Code(code.group(1)).splitlines()))
    return functions


def _InlineStarts(lines):
    """(first line of the copied code, function name) of each inline
    function of the script: the line after the comment that names it."""
    starts = []
    name = None
    for number, line in enumerate(lines, 1):
        header = _INLINE_HEADER.match(line)
        if header:
            name = header.group(1).decode("gbk", "replace")
        elif name is not None and line.rstrip() == b"'''":
            starts.append((number + 1, name))
            name = None
    return starts


def _Inline(lines, line, document, shown):
    functions = None
    for start, name in reversed(_InlineStarts(lines)):
        if start > line:
            continue
        functions = PyFunctions(document) if functions is None else functions
        if name in functions and line < start + functions[name][1]:
            return "%s:%s: PyFunction %s line %d" % (shown, functions[name][0], name,
                                                     line - start + 1)
        return None
    return None


_PART = re.compile(br"<(InArgs|OutArgs|Codes)>|<(Arg|Code)>(.*?)</(?:Arg|Code)>", re.S)
_ENTITIES = ((b"&lt;", b"<"), (b"&gt;", b">"), (b"&quot;", b'"'), (b"&apos;", b"'"),
             (b"&amp;", b"&"))
_PART_NAMES = {b"InArgs": "InArg", b"OutArgs": "OutArg", b"Codes": "Code"}


def _Offset(data, place):
    """The offset of a model's line and column in the document."""
    line, column = [int(number) for number in place]
    start = 0
    for _ in range(line - 1):
        start = data.index(b"\n", start) + 1
    return start + column - 1


def _NodePart(document, shown, element, text):
    """The argument or debug code of the node that the script line holds,
    as "<shown>:L:C: <element>.InArg[i] line 1"; None when none is."""
    with open(document, "rb") as handle:
        data = handle.read()
    try:
        start = _Offset(data, (element.data.get("line"), element.data.get("column")))
    except (TypeError, ValueError):
        return None
    end = data.find(b"</Node>", start)
    kind, counts, found = None, {}, None
    for match in _PART.finditer(data, start, end if end >= 0 else len(data)):
        if match.group(1):
            kind = _PART_NAMES[match.group(1)]
            continue
        if kind is None:
            continue
        index = counts.get(kind, 0)
        counts[kind] = index + 1
        code = match.group(3).strip()
        for entity, plain in _ENTITIES:
            code = code.replace(entity, plain)
        if code and code in text and (found is None or len(code) > len(found[2])):
            found = (kind, index, code, match.start(2) - 1)
    if found is None:
        return None
    return "%s:%s: %s.%s[%d] line 1" % (shown, _Place(data, found[3]), element.label,
                                        found[0], found[1])


def _Generated(lines, line, document, model, shown):
    for number in range(min(line, len(lines)), 0, -1):
        definition = _DEFINITION.match(lines[number - 1])
        if definition is None:
            continue
        element = Document(model, shown, 0).functions.get(definition.group(1).decode("ascii"))
        if element is None:
            return None
        if element.kind == "node" and line <= len(lines):
            part = _NodePart(document, shown, element, lines[line - 1])
            if part is not None:
                return part
        return "%s: %s (script line %d)" % (element.place, element.label, line)
    return None


def ScriptPlace(script, line, document, shown, model):
    """Where line `line` of the script compiled from `document` comes
    from: "<shown>:L:C: PyFunction NAME line N" for an inline function's
    code, "<shown>:L:C: <node>.InArg[i] line 1" (OutArg, Code) for an
    argument or debug code of a node, found in the line, else
    "<shown>:L:C: <element> (script line N)" for the generated function;
    None when it is neither."""
    try:
        lines = _Lines(script)
    except (IOError, OSError):
        return None
    try:
        place = _Inline(lines, line, document, shown)
        place = place or _Generated(lines, line, document, model, shown)
    except (IOError, OSError):
        place = None
    return place
