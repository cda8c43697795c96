# -*- coding: utf-8 -*-
"""The worker: one interpreter, the one a case file's scripts are for, runs
all the file's cases (or explores its document) and hands back what
happened as plain data; RunFile is zemtest's side of it.

    python zemworker.py JOBFILE
"""

import json
import os
import sys
import time

RUNTIME_DIR = os.path.dirname(os.path.abspath(__file__))
if RUNTIME_DIR not in sys.path:
    sys.path.insert(0, RUNTIME_DIR)

from zemkit import (FindPython, FindVersion, FromScript, OneLine,  # noqa: E402
                    PythonWanted, ToScript)
from zemoutput import Shown  # noqa: E402
from zemprograms import Execute  # noqa: E402


class FileRun(object):
    """What the run of one case file came to: the result of each case run,
    the hits of its elements and jumps, and the error that stopped it
    (`syntax`: where Python could not read a script). An exploration adds
    its paths, whether --max-paths ended it, and the targets nothing
    defines. It crosses from the worker to zemtest as JSON."""

    FIELDS = ("cases", "hits", "error", "syntax", "paths", "budget", "absent")

    def __init__(self, error=None):
        self.cases = []
        self.hits = {}
        self.error = error
        self.syntax = None
        self.paths = []
        self.budget = False
        self.absent = []

    def AddHits(self, hits):
        for key, count in hits.items():
            self.hits[key] = self.hits.get(key, 0) + count

    def ToData(self):
        return dict((field, getattr(self, field)) for field in self.FIELDS)

    @classmethod
    def FromData(cls, data):
        run = cls()
        for field in cls.FIELDS:
            if field in data:
                setattr(run, field, data[field])
        return run


def _Differences(case, record):
    """What the run did against what the case expects, a line each."""
    expect = case.get("expect", {})
    lines = []
    response = FromScript(record.response)
    for key, value in sorted(expect.get("response", {}).items()):
        if key not in response:
            lines.append("response[%s]: expected %s, missing" % (Shown(key), Shown(value)))
        elif response[key] != value:
            lines.append("response[%s]: expected %s, got %s"
                         % (Shown(key), Shown(value), Shown(response[key])))
    if "result" in expect and FromScript(record.result) != expect["result"]:
        lines.append("result: expected %s, got %s"
                     % (Shown(expect["result"]), Shown(FromScript(record.result))))
    if "outcome" in expect and list(record.outcome) != expect["outcome"]:
        lines.append("outcome: expected %s, got %s" % (Shown(expect["outcome"]), Shown(record.outcome)))
    for key, got in (("steps", record.Steps()), ("nodes", record.Nodes())):
        if key in expect and [str(item) for item in expect[key]] != [str(item) for item in got]:
            lines.append("%s: expected %s, got %s" % (key, Shown(expect[key]), Shown(got)))
    for target, count in sorted(expect.get("calls", {}).items()):
        got = record.calls.get(target, 0)
        if got != count:
            lines.append("calls of %s: expected %d, got %d" % (target, count, got))
    if "raises" in expect:
        if record.exception is None:
            lines.append("raises: expected an exception holding %s, none was raised"
                         % Shown(expect["raises"]))
        elif expect["raises"] not in record.exception:
            lines.append("raises: expected an exception holding %s, got %s"
                         % (Shown(expect["raises"]), Shown(record.exception)))
    elif record.exception is not None:
        lines.append("raised %s" % record.exception)
    return lines


def _Documents(job):
    from zemprobe import Document
    documents = [Document(model, shown, index) for index, (shown, model) in enumerate(job["models"])]
    return documents


def RunWorker(job):
    """Runs the cases of one file; returns what happened as plain data."""
    from zemprobe import Probe, ProbeError
    documents = _Documents(job)
    main = documents[-1] if job["document"] else None
    packages = [(script, documents[index]) for index, script in enumerate(job["packages"])]
    output = FileRun()
    try:
        probe = Probe(job["script"], main, packages, job["path"])
        probe.StandIns()
    except ProbeError as error:
        output.error = "%s" % error
        output.syntax = error.syntax
        return output
    trace = job["trace"] and main is not None
    for case in job["cases"]:
        started = time.time()
        try:
            record = probe.Run(trade=case.get("trade"), component=case.get("component"),
                               request=ToScript(case.get("request", {})),
                               response=ToScript(case.get("response", {})),
                               send=ToScript(case.get("send", {})),
                               receive=ToScript(case.get("receive", {})),
                               stubs=case.get("stubs", {}), trace=trace)
        except ProbeError as error:
            output.error = "%s" % error
            return output
        result = {"name": case["name"], "time": time.time() - started,
                  "differences": _Differences(case, record),
                  "path": [[element.label, element.place] for element in record.path],
                  "traceback": record.traceback}
        if job.get("compare"):
            result["record"] = Compared(record)
        if not trace and ("steps" in case.get("expect", {}) or "nodes" in case.get("expect", {})):
            result["differences"].append("steps and nodes are known only for a case file "
                                         "that names its document")
        output.cases.append(result)
        output.AddHits(record.hits)
    return output


def Compared(record):
    """What a run under one interpreter is compared on with the other's."""
    return {"path": [[element.label, element.place] for element in record.path],
            "response": FromScript(record.response), "result": FromScript(record.result),
            "outcome": record.outcome, "raised": record.exception, "calls": record.calls}


def WorkerMain(jobPath):
    with open(jobPath, "rb") as handle:
        job = json.loads(handle.read().decode("utf-8"))
    try:
        output = RunExploreWorker(job) if "explore" in job else RunWorker(job)
    except Exception as error:  # anything else is a fault of the run, shown in one line
        output = FileRun("%s: %s" % (type(error).__name__, OneLine(error)))
    data = json.dumps(output.ToData(), ensure_ascii=True)
    sys.stdout.write(data)
    sys.stdout.flush()
    return 0


def RunExploreWorker(job):
    """Explores the trades and components the job names."""
    from zemexplore import Explore
    from zemprobe import Probe, ProbeError
    documents = _Documents(job)
    settings = job["explore"]
    output = FileRun()
    try:
        probe = Probe(job["script"], documents[-1], [], job["path"])
        probe.StandIns()
        left = settings["maxPaths"]
        for kind, name in settings["owners"]:
            request = settings["requests"].get(name, {})
            paths, exhausted = Explore(probe, kind, name, request, settings["real"], left,
                                       settings["maxVisits"], output.hits,
                                       settings.get("record", True))
            output.paths.extend(paths)
            left -= len(paths)
            if exhausted:
                output.budget = True
                break
        absent = probe.Absent()
        output.absent = sorted(target for target, call in documents[-1].targets.items()
                                  if call in absent)
    except ProbeError as error:
        output.error = "%s" % error
        output.syntax = error.syntax
    return output


def RunFile(caseFile, pattern, work, trace, explore=None, python3=None):
    """Runs the file's chosen cases in an interpreter of its own: the one
    for its script, or (python3 True or False) Python 3 or 2.7 whatever
    $ZEMC_PYTHON says, their runs then recorded to be compared."""
    wanted = caseFile.python3 if python3 is None else python3
    python = FindPython(wanted) if python3 is None else FindVersion(python3)
    if python is None:
        return FileRun(PythonWanted(wanted))
    cases = caseFile.Cases(pattern)
    if not cases:
        return FileRun()
    job = {"script": caseFile.script, "document": caseFile.model is not None,
           "models": caseFile.models, "packages": [script for script, _ in caseFile.packages],
           "path": caseFile.paths, "cases": cases, "trace": trace, "compare": python3 is not None}
    if explore is not None:
        job["explore"] = explore
    jobPath = os.path.join(work, "job-%d.json" % len(os.listdir(work)))
    with open(jobPath, "wb") as handle:
        handle.write(json.dumps(job).encode("utf-8"))
    status, out, err = Execute([python, os.path.abspath(__file__), jobPath])
    try:
        return _Located(caseFile, FileRun.FromData(json.loads(out.decode("utf-8"))))
    except ValueError:
        text = err.decode("utf-8", "replace").strip().splitlines()
        return FileRun("the run under %s stopped: %s" % (python, text[-1] if text else status))


def _Located(caseFile, output):
    """A script Python could not read is named at the line of the document
    the failing line comes from."""
    syntax = output.syntax
    if not syntax:
        return output
    from zemorigin import ScriptPlace
    for (script, document), (shown, model) in zip(caseFile.sources, caseFile.models):
        if os.path.abspath(script) != syntax["script"]:
            continue
        place = ScriptPlace(script, syntax["line"], document, shown, model)
        if place is not None:
            output.error = "%s: %s: %s (%s does not import)" % (
                place, syntax["type"], syntax["text"], os.path.basename(script))
    return output


if __name__ == "__main__":
    sys.exit(WorkerMain(sys.argv[1]))
