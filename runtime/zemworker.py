# -*- coding: utf-8 -*-
"""The worker: one interpreter, the one a case file's scripts are for, runs
the cases of a job (or explores its document) and sends what happened as
plain data on a descriptor of its own, each case as it ends; zemdispatch
is zemtest's side of it.

    python zemworker.py JOBFILE DESCRIPTOR
"""

import fcntl
import json
import os
import signal
import sys
import time

RUNTIME_DIR = os.path.dirname(os.path.abspath(__file__))
if RUNTIME_DIR not in sys.path:
    sys.path.insert(0, RUNTIME_DIR)

from zemlines import InlineLines  # noqa: E402
from zemkit import FromScript, OneLine, PathOf, PathsOf, ToScript  # noqa: E402
from zemoutput import Shown  # noqa: E402
from zemprobe import NOTHING, RAISED, Stop  # noqa: E402


class FileRun(object):
    """What the run of one case file came to: the result of each case run,
    the hits of its elements and jumps, and the error that stopped it
    (`syntax`: where Python could not read a script). An exploration adds
    its paths, whether --max-paths ended it, and the targets nothing
    defines. It crosses from the worker to zemtest as JSON."""

    FIELDS = ("cases", "hits", "error", "syntax", "paths", "budget", "absent", "standIns",
              "lines", "owners")

    def __init__(self, error=None):
        self.cases = []
        self.hits = {}
        self.error = error
        self.syntax = None
        self.paths = []
        self.budget = False
        self.absent = []
        self.standIns = []     # the modules found nowhere, stood in for
        self.lines = {}        # inline function -> its lines and those that ran (zemlines)
        self.owners = []       # explored: [kind, name, its hits, the least budget for its paths]

    def AddHits(self, hits):
        for key, count in hits.items():
            self.hits[key] = self.hits.get(key, 0) + count

    def AddLines(self, lines):
        for key, counted in lines.items():
            mine = self.lines.setdefault(key, {"lines": counted["lines"], "ran": {}})
            for line, count in counted["ran"].items():
                mine["ran"][line] = mine["ran"].get(line, 0) + count

    @classmethod
    def Joined(cls, runs):
        """One run of the runs of a file's slices, in their order."""
        joined = cls()
        for run in runs:
            joined.cases.extend(run.cases)
            joined.AddHits(run.hits)
            joined.AddLines(run.lines)
            if joined.error is None:
                joined.error, joined.syntax = run.error, run.syntax
            joined.standIns = sorted(set(joined.standIns) | set(run.standIns))
        return joined

    def ToData(self):
        return dict((field, getattr(self, field)) for field in self.FIELDS)

    @classmethod
    def FromData(cls, data):
        run = cls()
        for field in cls.FIELDS:
            if field in data:
                setattr(run, field, data[field])
        return run


def Parting(expected, got):
    """Where two paths part, marked: the first item they differ at."""
    index = 0
    while index < min(len(expected), len(got)) and str(expected[index]) == str(got[index]):
        index += 1
    same = ", ".join(Shown(item) for item in got[:index])
    if index == len(got):
        shown = "expected %s next, the path ended" % Shown(expected[index])
    elif index == len(expected):
        shown = "expected the end, got %s" % Shown(got[index])
    else:
        shown = "expected %s, got %s" % (Shown(expected[index]), Shown(got[index]))
    return "they part at item %d: [%s%s>>%s<<]" % (index + 1, same, ", " if same else "", shown)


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
            lines.append("  " + Parting(expect[key], got))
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


class TimedOut(Stop):
    """Ends a case that ran longer than --timeout; a BaseException, so that
    the script's own handlers let it pass."""


class Endless(Stop):
    """Ends a case whose element ran more often than --max-visits allows."""


class CaseWatch(object):
    """Sees every step and node of a case start: the element running last,
    and how often each ran, which --max-visits bounds."""

    def __init__(self, maxVisits, lines):
        self.maxVisits = maxVisits
        self.lines = lines     # InlineLines, which the elements that call them turn on
        self.visits = {}
        self.last = None       # the element entered last
        self.endless = None    # the element that ran once too often
        self.record = None
        self.running = []      # the place in the path of each element running, or None
        self.answers = {}      # place in the path -> the answer its call got

    def Enter(self, element, function, args=()):
        self.last = element
        count = self.visits.get(element.key, 0) + 1
        self.visits[element.key] = count
        if count > self.maxVisits:
            self.endless = element
            raise Endless()
        path = self.record.path
        self.running.append(len(path) - 1 if path and path[-1] is element else None)
        if self.lines.Calls(element):
            self.lines.Start()
        return None

    def Leave(self, element, function):
        if self.lines.Calls(element):
            self.lines.Stop()
        place = self.running.pop()
        if place is not None and element.call:
            answer = self.record.answers.get(element.call, NOTHING)
            if answer is not NOTHING:
                self.answers[place] = "raised" if answer is RAISED else Shown(FromScript(answer))

    def Path(self):
        """The case's path as plain data: each element's label and place,
        and the answer its call got."""
        return [[element.label, element.place] + ([self.answers[index]]
                                                  if index in self.answers else [])
                for index, element in enumerate(self.record.path)]


class Alarm(object):
    """--timeout SECONDS over what runs inside it (0: no bound): the
    interval timer raises TimedOut in whatever code is running then."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.fired = False
        if seconds:
            signal.signal(signal.SIGALRM, self._Fire)

    def _Fire(self, number, frame):
        self.fired = True
        raise TimedOut()

    def __enter__(self):
        self.fired = False
        if self.seconds:
            signal.setitimer(signal.ITIMER_REAL, self.seconds)
        return self

    def __exit__(self, kind, value, trace):
        if self.seconds:
            signal.setitimer(signal.ITIMER_REAL, 0)
        return False


class Channel(object):
    """The worker's results to zemtest, a JSON line each, on a descriptor of
    their own: what the scripts print goes to standard output, which
    zemtest keeps as the output of the case. A process the scripts fork
    never writes here: it ends where it would."""

    def __init__(self, descriptor):
        self.descriptor = descriptor
        self.pid = os.getpid()
        _CloseOnExec(descriptor)

    def Send(self, event):
        if os.getpid() != self.pid:
            os._exit(0)
        data = (json.dumps(event, ensure_ascii=True) + "\n").encode("ascii")
        while data:
            data = data[os.write(self.descriptor, data):]


def _CloseOnExec(descriptor):
    """The programs the scripts start do not hold the channel open."""
    flags = fcntl.fcntl(descriptor, fcntl.F_GETFD)
    fcntl.fcntl(descriptor, fcntl.F_SETFD, flags | fcntl.FD_CLOEXEC)


def Written():
    """How much the scripts have printed so far (standard output and error
    are one file, opened for appending)."""
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except Exception:  # a stream the scripts closed or replaced prints nothing more
            pass
    try:
        return os.fstat(1).st_size
    except OSError:
        return 0


def _Stopped(watch, alarm, settings):
    """Why the case was ended, at its element and place."""
    if watch.endless is not None:
        return ("%s ran more than %d times (a possible endless loop) at %s"
                % (watch.endless.label, settings["maxVisits"], watch.endless.place))
    if alarm.fired:
        where = (" in %s at %s" % (watch.last.label, watch.last.place)) if watch.last else ""
        return "timed out after %g s (--timeout)%s" % (settings["timeout"], where)
    return None


def _Imports(probe):
    """(element, module name, name) of each import the documents write,
    but those of their own packages."""
    own = set(package.name for package in probe.packages)
    for document in probe.documents:
        for element in document.elements:
            origin = element.data.get("import")
            if origin and origin["module"] not in own:
                yield element, origin["module"], origin["name"]


def _StandIns(probe):
    """The modules found nowhere, which stand-ins replace."""
    return sorted(set(module for _, module, _ in _Imports(probe)
                      if not getattr(sys.modules.get(module), "__file__", None)))


def _Unimportable(probe):
    """The line that fails every case when a module found on the path
    lacks a name the script imports from it, as production would refuse
    to import the script; None when each is there."""
    lacking = []
    for element, module, name in _Imports(probe):
        found = sys.modules.get(module)
        if getattr(getattr(found, name, None), "absent", False):
            lacking.append("%s: %s imports %s from %s, which %s lacks"
                           % (element.place, element.label, name, module,
                              getattr(found, "__file__", module)))
    if not lacking:
        return None
    more = " (and %d more)" % (len(lacking) - 1) if len(lacking) > 1 else ""
    return "the script does not import where it is deployed: %s%s" % (lacking[0], more)


class LinesCounted(object):
    """Ends the count of the lines of the inline Python however the case
    inside it ends, its elements left or not."""

    def __init__(self, lines):
        self.lines = lines

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        self.lines.End()
        return False


def RunWorker(job, channel):
    """Runs the cases of one file, each result sent as the case ends."""
    from zemprobe import Probe, ProbeError
    documents = _Documents(job)
    main = documents[-1] if job["document"] else None
    packages = [(PathOf(script), documents[index])
                for index, script in enumerate(job["packages"])]
    output = FileRun()
    alarm = Alarm(job["timeout"])
    try:
        with alarm:
            probe = Probe(PathOf(job["script"]), main, packages, PathsOf(job["path"]))
            probe.StandIns()
    except ProbeError as error:
        output.error = "%s" % error
        output.syntax = error.syntax
        return output
    except TimedOut:
        output.error = "importing %s took more than %g s (--timeout)" % (job["script"],
                                                                         job["timeout"])
        return output
    output.standIns = _StandIns(probe)
    refused = _Unimportable(probe)
    trace = main is not None
    lines = InlineLines([probe.main] + probe.packages if job.get("lines") else [])
    for index, case in enumerate(job["cases"]):
        started, printed = time.time(), Written()
        channel.Send({"start": index, "printed": printed})
        if refused:
            channel.Send({"case": {"name": case["name"], "time": 0.0, "differences": [refused],
                                   "path": [], "traceback": [], "hits": {},
                                   "output": [printed, printed]}})
            continue
        watch = CaseWatch(job["maxVisits"], lines)
        try:
            with alarm, LinesCounted(lines):
                record = probe.Run(trade=case.get("trade"), component=case.get("component"),
                                   request=ToScript(case.get("request", {})),
                                   response=ToScript(case.get("response", {})),
                                   send=ToScript(case.get("send", {})),
                                   receive=ToScript(case.get("receive", {})),
                                   stubs=case.get("stubs", {}), trace=trace, watch=watch,
                                   counted=list(case.get("expect", {}).get("calls", {})),
                                   start=case.get("start"), until=case.get("until"))
        except ProbeError as error:
            output.error = "%s" % error
            return output
        stopped = _Stopped(watch, alarm, job)
        result = {"name": case["name"], "time": time.time() - started,
                  "differences": [stopped] if stopped else _Differences(case, record),
                  "path": watch.Path(), "traceback": record.traceback, "hits": record.hits,
                  "output": [printed, Written()]}
        if job.get("compare"):
            result["record"] = Compared(record)
        if not trace and ("steps" in case.get("expect", {}) or "nodes" in case.get("expect", {})):
            result["differences"].append("steps and nodes are known only for a case file "
                                         "that names its document")
        channel.Send({"case": result})
    output.lines = lines.ToData()
    return output


def Compared(record):
    """What a run under one interpreter is compared on with the other's."""
    return {"path": [[element.label, element.place] for element in record.path],
            "response": FromScript(record.response), "result": FromScript(record.result),
            "outcome": record.outcome, "raised": record.exception, "calls": record.calls}


def WorkerMain(jobPath, descriptor):
    channel = Channel(int(descriptor))
    with open(jobPath, "rb") as handle:
        job = json.loads(handle.read().decode("utf-8"))
    try:
        output = RunExploreWorker(job) if "explore" in job else RunWorker(job, channel)
    except Exception as error:  # anything else is a fault of the run, shown in one line
        output = FileRun("%s: %s" % (type(error).__name__, OneLine(error)))
    channel.Send({"end": output.ToData()})
    return 0


def RunExploreWorker(job):
    """Explores the trades and components the job names."""
    from zemexplore import Explore
    from zemprobe import Probe, ProbeError
    documents = _Documents(job)
    settings = job["explore"]
    output = FileRun()
    try:
        probe = Probe(PathOf(job["script"]), documents[-1], [], PathsOf(job["path"]))
        probe.StandIns()
        left = settings["maxPaths"]
        for kind, name in settings["owners"]:
            hits = {}
            paths, exhausted, needed = Explore(probe, kind, name, settings, left, hits)
            output.AddHits(hits)
            output.owners.append([kind, name, hits, needed])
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


if __name__ == "__main__":
    sys.exit(WorkerMain(sys.argv[1], sys.argv[2]))
