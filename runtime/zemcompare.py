# -*- coding: utf-8 -*-
"""A -p3 script's cases run under Python 2.7 and under Python 3, and the
two runs compared case by case."""

import re

from zemoutput import Shown
from zemdispatch import WorkerRun
from zemworker import FileRun


# (how a line names the interpreter, whether it is Python 3), in the order
# the runs are made and shown
INTERPRETERS = (("2.7", False), ("3", True))


def _Compared(value):
    """The value as shown, without the addresses in the text of an object
    that is no JSON value, which differ from run to run."""
    return re.sub(" at 0x[0-9a-fA-F]+", "", Shown(value))


def _Gave(record, key):
    return _Compared(record[key]) if key in record else "nothing"


def _PathDifference(first, second):
    """Where the two paths part, as "path: ..."; None when they do not."""
    if first == second:
        return None
    index = 0
    while index < min(len(first), len(second)) and first[index] == second[index]:
        index += 1

    def Next(path):
        return "%s (%s)" % (path[index][0], path[index][1]) if index < len(path) else "ended"
    names = [name for name, _ in INTERPRETERS]
    if index == 0:
        return "path: %s began at %s, %s at %s" % (names[0], Next(first), names[1], Next(second))
    return "path: after %s (%s) %s went to %s, %s to %s" % (
        first[index - 1][0], first[index - 1][1], names[0], Next(first), names[1], Next(second))


def CompareRuns(first, second):
    """What the two interpreters' runs of a case did differently, a line
    each: the path, each key of the response, the result, the outcome, an
    exception, the calls."""
    names = [name for name, _ in INTERPRETERS]
    lines = []
    path = _PathDifference(first["path"], second["path"])
    if path is not None:
        lines.append(path)
    firstResponse, secondResponse = first["response"] or {}, second["response"] or {}
    for key in sorted(set(firstResponse) | set(secondResponse)):
        gave = (_Gave(firstResponse, key), _Gave(secondResponse, key))
        if gave[0] != gave[1]:
            lines.append("response[%s]: %s gave %s, %s gave %s"
                         % (Shown(key), names[0], gave[0], names[1], gave[1]))
    for key in ("result", "outcome", "raised"):
        if _Compared(first[key]) != _Compared(second[key]):
            lines.append("%s: %s gave %s, %s gave %s" % (key, names[0], Shown(first[key]),
                                                         names[1], Shown(second[key])))
    for target in sorted(set(first["calls"]) | set(second["calls"])):
        made = (first["calls"].get(target, 0), second["calls"].get(target, 0))
        if made[0] != made[1]:
            lines.append("calls of %s: %s made %d, %s made %d"
                         % (target, names[0], made[0], names[1], made[1]))
    return lines


def _OwnDifferences(first, second):
    """Each run's own failures: once when both fail alike, else under the
    interpreter that failed so."""
    names = [name for name, _ in INTERPRETERS]
    lines = [line if line in second else "under %s: %s" % (names[0], line) for line in first]
    return lines + ["under %s: %s" % (names[1], line) for line in second if line not in first]


def MergeRuns(outputs):
    """One output of a case file run under both interpreters: per case the
    differences between the runs (first, as "comparison") and each run's
    own; the coverage of both."""
    merged = FileRun()
    for output in outputs:
        merged.AddHits(output.hits)
        merged.AddLines(output.lines)
    merged.standIns = outputs[0].standIns
    errors = ["under Python %s: %s" % (name, output.error)
              for (name, _), output in zip(INTERPRETERS, outputs) if output.error]
    if len(errors) == 2 and outputs[0].error == outputs[1].error:
        errors = ["under Python 2.7 and 3: %s" % outputs[0].error]
    if errors:
        merged.error = "; ".join(errors)
        return merged
    others = dict((case["name"], case) for case in outputs[1].cases)
    cases = []
    for case in outputs[0].cases:
        other = others[case["name"]]
        comparison = CompareRuns(case["record"], other["record"])
        cases.append({"name": case["name"], "time": case["time"] + other["time"],
                      "comparison": comparison,
                      "differences": comparison + _OwnDifferences(case["differences"],
                                                                  other["differences"]),
                      "path": case["path"], "traceback": case["traceback"] or other["traceback"]})
    merged.cases = cases
    return merged


class BothRuns(object):
    """A file's cases under Python 2.7 and under Python 3: their two
    workers, and once both are done, the runs compared."""

    def __init__(self, caseFile, cases, work, settings, onCase=None):
        self.runs = [WorkerRun(caseFile, cases, work, settings, python3, onCase=onCase)
                     for _, python3 in INTERPRETERS]
        self.merged = None

    @property
    def done(self):
        return all(run.done for run in self.runs)

    @property
    def output(self):
        if self.merged is None and self.done:
            self.merged = MergeRuns([run.output for run in self.runs])
        return self.merged if self.merged is not None else FileRun()
