# -*- coding: utf-8 -*-
"""Line coverage of the inline Python (Python 2.7 and 3): which lines of
each PyFunction's code ran, counted as coverage.py counts them, from the
line table of the compiled code (a statement over several lines is its
first line). The model gives each function's lines in the script, where
zemc copies its code unchanged, one line for one.

A line counts whoever calls its function: its own node, another inline
function, a node's code or arguments. Tracing is on only while an element
runs whose code names one of the functions, so that the others cost
nothing; it follows the lines of the functions' own frames alone.
"""

import dis
import sys
import types


def _Codes(code):
    """The code object and those nested in it (lambdas, comprehensions)."""
    found = [code]
    for const in code.co_consts:
        if isinstance(const, types.CodeType):
            found.extend(_Codes(const))
    return found


def _Lines(code):
    return set(line for each in _Codes(code) for _, line in dis.findlinestarts(each)
               if line is not None)


class InlineLines(object):
    """The inline functions of the compiled scripts and the lines of each
    that ran. A function is keyed "<document index>:<function>"; lines are
    counted from 1, the code's first line (its def, which runs when the
    script is imported)."""

    def __init__(self, scripts):
        self.codes = {}       # code object -> (key, first script line)
        self.executable = {}  # key -> the lines that can run
        self.ran = {}         # key -> {line: times}
        self.callers = set()  # the script functions whose code names an inline function
        self.depth = 0        # the callers running, one inside another
        for script in scripts:
            if script.document is not None:
                self._Add(script)

    def _Add(self, script):
        functions = [element for element in script.document.elements
                     if element.kind == "function" and element.data.get("script_lines")]
        byName = dict((code.co_name, code) for code in script.code.co_consts
                      if isinstance(code, types.CodeType))
        for element in functions:
            code = byName.get(element.function)
            if code is None:
                continue
            # the model gives the function's length; where it starts in the
            # script that runs, its def says, whatever the model was read for
            first, last = element.data["script_lines"]
            first, last = code.co_firstlineno, code.co_firstlineno + last - first
            key = "%d:%s" % (script.document.index, element.function)
            lines = set(line - first + 1 for line in _Lines(code) if first <= line <= last)
            self.executable[key] = sorted(lines | set([1]))
            self.ran[key] = {1: 1}
            for each in _Codes(code):
                self.codes[each] = (key, first)
        inline = set(element.function for element in functions)
        for name, code in byName.items():
            if inline & set(called for each in _Codes(code) for called in each.co_names):
                self.callers.add(name)

    def _Tracer(self):
        """The function that sees each frame start (sys.settrace calls it
        only then): a frame of an inline function gets the counter of its
        lines, any other none, and so runs untraced."""
        found = self.codes.get
        ran = self.ran

        def Trace(frame, event, arg):
            function = found(frame.f_code)
            if function is None:
                return None
            key, first = function
            counts = ran[key]

            def Line(frame, event, arg):
                if event == "line":
                    line = frame.f_lineno - first + 1
                    counts[line] = counts.get(line, 0) + 1
                return Line
            return Line
        return Trace

    def Calls(self, element):
        """Whether the element's code may call one of the functions."""
        return element.function in self.callers

    def Start(self):
        """Counts the lines run from now on, until as many Stops."""
        self.depth += 1
        if self.depth == 1:
            sys.settrace(self._Tracer())

    def Stop(self):
        self.depth -= 1
        if self.depth == 0:
            sys.settrace(None)

    def End(self):
        """Counts no more, whatever ended the case."""
        self.depth = 0
        sys.settrace(None)

    def ToData(self):
        """{key: {"lines": executable, "ran": {line: times}}}."""
        return dict((key, {"lines": self.executable[key],
                           "ran": dict(("%d" % line, count) for line, count in self.ran[key].items()
                                       if line in set(self.executable[key]))})
                    for key in self.executable)
