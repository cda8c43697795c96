# -*- coding: utf-8 -*-
"""Where a line of a compiled script comes from in its document (Python
2.7 and 3), so that Python's complaint about a script it cannot read names
what the user wrote, not a line of a file zemc generated.

Everything comes from the document's model (zemflow --format json): the
lines of the script each generated function spans, the document line of
each line of an inline function's code (which the script copies
unchanged), and the texts of the user's Python each node's function gets
with their places. Neither the document nor the script is read as text
here but for the one line Python named.
"""

from zemprobe import Document


def _Line(script, line):
    """Line `line` (from 1) of the script, as bytes; b"" past its end."""
    with open(script, "rb") as handle:
        for number, text in enumerate(handle, 1):
            if number == line:
                return text.rstrip(b"\r\n")
    return b""


def _NodePart(element, text, shown):
    """The user's text of the node that the script line holds, as
    "<shown>:L:C: <node>.InArg[i] line 1"; None when none is. Of several,
    the longest: an argument may hold another."""
    found = None
    for part in element.data.get("user_code") or []:
        code = (part.get("text") or u"").strip().encode("gbk", "replace")
        if part.get("line") is None or not code or code not in text:
            continue
        if found is None or len(code) > len(found[0]):
            found = (code, part)
    if found is None:
        return None
    part = found[1]
    return "%s:%s:%s: %s.%s[%d] line 1" % (shown, part["line"], part["column"], element.label,
                                           part["part"], part["index"])


def ScriptPlace(script, line, document, shown, model):
    """Where line `line` of the script compiled from `document` comes
    from: "<shown>:L:C: PyFunction NAME line N" for an inline function's
    code (L:C its Data element), "<shown>:L:C: <node>.InArg[i] line 1"
    (Code) for an argument or debug code of a node, found in the line, else
    "<shown>:L:C: <element> (script line N)" for the generated function;
    None when it is neither."""
    element = Document(model, shown, 0).ElementAt(line)
    if element is None:
        return None
    if element.kind == "function":
        code = element.CodeLine(line)
        if code is None:
            return None
        data = element.data.get("data") or {}
        return "%s:%s:%s: %s line %d" % (shown, data.get("line"), data.get("column"),
                                         element.label, code[0])
    if element.kind == "node":
        try:
            part = _NodePart(element, _Line(script, line), shown)
        except (IOError, OSError):
            part = None
        if part is not None:
            return part
    return "%s: %s (script line %d)" % (element.place, element.label, line)
