# -*- coding: utf-8 -*-
"""Runs every path of a trade or component (Python 2.7 and 3): each call
the flow makes is answered by the explorer, which tries, one path after
another, every answer that the calling node's jumps tell apart, a code no
jump takes, something that is neither True nor False, and an exception.
zemtest --explore runs it in the interpreter of the script.

The walk is depth first over the answers: a path is the list of choices
made at its calls, and the next path changes the last choice that has an
untried alternative. Only answers that can change the path are tried, so
the count of paths follows the branches of the flow.

A step sees of the steps before it only how they ended, so the walk runs
each step's paths once per distinct way into it. Where the system can
fork, the run that first takes a way into a step stops there and forks one
child per path of the step, each going on from the state the steps before
it left (globals, logger, dicts, the answers given so far): no path reruns
the steps before it, and the time per path stays flat however long the
trade. The children run one after another and send back through a pipe
what they and their own children found.
"""

import os
import sys

try:
    import cPickle as pickle
except ImportError:  # Python 3, whose pickle is the fast one
    import pickle

from zemkit import FromScript, OneLine, ToScript
from zemprobe import ARGUMENT_CALL, COMPONENT_CALL, INLINE, LIST_CALL, ProbeError, Stop

# The codes a run-time fault leaves in __ECD__ unless the explorer's own
# answer provoked them.
FAULT_CODES = ("ZEMC0009", "ZEMC0010", "ZEMC0E001", "RTM0E103")
RAISE = object()
EXPLORER_CODE = "XPL0001"
EXPLORER_TEXT = "explorer answer"
# What an argument call hands back for its out arguments: more values than
# any node takes, each fitting a text or a number field.
OUT_VALUES = ["1"] * 16


class Endless(Stop):
    """Stops a run whose element ran more often than --max-visits allows;
    a BaseException, so that the script's own handlers let it pass."""


class Option(object):
    """One answer the explorer may give: the value, how a case writes it,
    and whether it is malformed on purpose (its outcome is no fault)."""
    __slots__ = ("value", "spec", "deliberate")

    def __init__(self, value, deliberate):
        self.value = value
        self.deliberate = deliberate
        self.spec = {"raise": "raised by the explorer"} if value is RAISE else value


def _Codes(element):
    """The codes the element's jumps tell apart, and 1, the answer of a
    call that worked, which a node with no jump for it fails on."""
    codes = set([1])
    for jump, _, _ in element.jumps:
        if jump["kind"] == "jump":
            codes.update(jump["codes"])
    return sorted(codes)


def _ListAnswer(code, out):
    answer = [code, None, None] if code == 1 else [code, EXPLORER_CODE, EXPLORER_TEXT]
    return answer + [list(OUT_VALUES)] if out else answer


def Options(element):
    """The answers that lead the element's call down distinct branches."""
    if element is None:
        return [Option(None, False)]
    kind = element.type if element.kind == "node" else COMPONENT_CALL
    if kind in (LIST_CALL, ARGUMENT_CALL):
        codes = _Codes(element)
        unused = max(codes) + 1
        options = [Option(_ListAnswer(code, kind == ARGUMENT_CALL), False) for code in codes]
        options.append(Option(_ListAnswer(unused, kind == ARGUMENT_CALL), True))
    elif kind == INLINE:
        options = [Option(code, False) for code in _Codes(element)]
        options.append(Option(EXPLORER_CODE, True))
    else:
        options = [Option(True, False), Option(False, False), Option(EXPLORER_CODE, True)]
    return options + [Option(RAISE, True)]


class Chooser(object):
    """The choices of one path: those of `prefix` first, then the first
    option of every later call; `trail` keeps (options, chosen) of each."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.trail = []

    def Next(self, count):
        index = len(self.trail)
        chosen = self.prefix[index] if index < len(self.prefix) else 0
        self.trail.append((count, chosen))
        return chosen

    def Following(self):
        """The prefix of the next path, None after the last."""
        return Following(self.trail)


def Following(trail):
    """The choices of the path after the one whose (options, chosen) are
    `trail`, None after the last."""
    for index in range(len(trail) - 1, -1, -1):
        count, chosen = trail[index]
        if chosen + 1 < count:
            return [pair[1] for pair in trail[:index]] + [chosen + 1]
    return None


class Walk(object):
    """What one process of the walk knows: the ways into steps taken so
    far, and what it found since it was forked, to be sent to its parent
    (`pipe`) when its run ends."""

    def __init__(self, maxPaths, forks):
        self.maxPaths = maxPaths
        self.forks = forks     # each way into a step is explored by forked children
        self.ways = {}         # (step before, step) -> the choices made when first taken
        self.count = 0         # the paths found by the whole walk
        self.exhausted = False
        self.pipe = None       # the write end to the parent, in a forked child
        self.found = []        # paths found here and by the children
        self.fresh = []        # ways first taken here and by the children
        self.hits = {}         # hits of the children's runs
        self.error = None      # why a child could not say what it found

    def Add(self, path):
        self.found.append(path)
        self.count += 1

    def Full(self):
        if self.count >= self.maxPaths:
            self.exhausted = True
        return self.exhausted

    def Fork(self, record):
        """Forks a child; returns None in the child, what it found in the
        parent once it ended."""
        sys.stdout.flush()
        sys.stderr.flush()
        read, write = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(read)
            self.pipe = write
            self.found, self.fresh, self.hits = [], [], {}
            record.hits.clear()  # the parent counts what ran before the fork
            return None
        os.close(write)
        chunks = []
        while True:
            chunk = os.read(read, 1 << 16)
            if not chunk:
                break
            chunks.append(chunk)
        os.close(read)
        os.waitpid(pid, 0)
        if not chunks:
            raise ProbeError("a run ended its process (os._exit or a signal) before it was done")
        found = pickle.loads(b"".join(chunks))
        if found.get("error"):
            raise ProbeError(found["error"])
        return found

    def Merge(self, found):
        self.found.extend(found["paths"])
        self.count += len(found["paths"])
        for way in found["ways"]:
            self.ways.setdefault(way, ())
        self.fresh.extend(found["ways"])
        for key, count in found["hits"].items():
            self.hits[key] = self.hits.get(key, 0) + count
        self.exhausted = self.exhausted or found["exhausted"]

    def Report(self, trail, hits, error=None):
        """Ends a forked child: what it found goes to the parent."""
        for key, count in self.hits.items():
            hits[key] = hits.get(key, 0) + count
        try:
            data = pickle.dumps({"trail": trail, "paths": self.found, "ways": self.fresh,
                                 "hits": hits, "exhausted": self.exhausted, "error": error}, 2)
        except Exception as failure:  # a value the script left that cannot be sent
            data = pickle.dumps({"error": "a path's data cannot be sent: %s: %s"
                                 % (type(failure).__name__, OneLine(failure))}, 2)
        try:
            sys.stdout.flush()
            sys.stderr.flush()
            view = memoryview(data)
            while len(view):
                view = view[os.write(self.pipe, view):]
        finally:
            os._exit(0)


class Watch(object):
    """Follows one run: the element running, its visits, the answers
    given, and where an error code that is a fault first arose."""

    def __init__(self, chooser, maxVisits, walk):
        self.chooser = chooser
        self.maxVisits = maxVisits
        self.walk = walk
        self.before = None     # the step that ran last
        self.taken = set()     # the ways into steps this run took
        self.pruned = False    # the run joined a way into a step already explored
        self.served = False    # the run forked children for the paths of a step
        self.record = None
        self.running = []
        self.visits = {}
        self.answers = []      # (target, Option, element)
        self.fault = None      # (code, text, element)
        self.endless = None    # the element that ran once too often
        self.error = (None, None)

    def Enter(self, element, function):
        count = self.visits.get(element.key, 0) + 1
        self.visits[element.key] = count
        if count > self.maxVisits:
            self.endless = element
            raise Endless()
        if element.kind == "step" and element.owner is self.record.top:
            self._Join(element)
        self.running.append(element)

    def _Join(self, step):
        """Ends the run when it takes a way into the step that another
        choice of answers took before: what follows was explored then, as
        a step sees of the steps before it only how they ended."""
        way = (self.before, step.key)
        self.before = step.key
        if way in self.taken:
            return  # a loop goes round on its own path until --max-visits
        self.taken.add(way)
        made = tuple(chosen for _, chosen in self.chooser.trail)
        walk = self.walk
        if walk.forks and way in walk.ways:
            made = None  # no run repeats another's choices: the way is explored
        if walk.ways.setdefault(way, made) != made:
            self.pruned = True
            raise Stop()
        if walk.forks:
            walk.fresh.append(way)
            self._Serve()

    def _Serve(self):
        """Forks one child per path of the step being entered, each taking
        its own answers from here on; in this process the run then ends."""
        prefix = []
        while prefix is not None and not self.walk.Full():
            try:
                found = self.walk.Fork(self.record)
            except ProbeError as error:  # raised here, the script's handlers would catch it
                self.walk.error = "%s" % error
                break
            if found is None:
                self.chooser = Chooser(prefix)
                return
            self.walk.Merge(found)
            prefix = Following(found["trail"])
        self.served = True
        raise Stop()

    def Leave(self, element, function):
        self.running.pop()
        names = function.__globals__
        error = (names.get("__ECD__"), names.get("__MSG__"))
        if error == self.error:
            return
        self.error = error
        code = FromScript(error[0])
        if self.fault is None and code in FAULT_CODES and not self._Provoked(element):
            self.fault = (code, FromScript(error[1]), element)

    def _Provoked(self, element):
        """Whether the explorer's last answer, given in this element, was
        malformed on purpose."""
        if not self.answers:
            return False
        _, option, where = self.answers[-1]
        return where is element and option.deliberate

    def Answerer(self, target):
        def Answer(*args):
            element = self.running[-1] if self.running else None
            options = Options(element)
            option = options[self.chooser.Next(len(options))]
            self.answers.append((target, option, element))
            if option.value is RAISE:
                raise Exception(ToScript(option.spec["raise"]))
            return ToScript(option.value)
        return Answer


class Path(object):
    """One explored path as plain data."""

    def __init__(self, kind, name, request, watch, record, real):
        self.data = {"kind": kind, "name": name, "request": request,
                     "answers": [[target, option.spec, element.label if element else None]
                                 for target, option, element in watch.answers],
                     "path": [[element.label, element.place] for element in record.path],
                     "steps": record.Steps(), "nodes": record.Nodes(),
                     "calls": dict(record.calls), "outcome": record.outcome,
                     "result": FromScript(record.result), "exception": record.exception,
                     "response": FromScript(record.response), "fault": None}
        fault = None
        if watch.endless is not None:
            fault = ["max-visits", "%s ran more than %d times (a possible endless loop)"
                     % (watch.endless.label, watch.maxVisits), watch.endless]
        elif record.exception is not None:
            where = record.path[-1] if record.path else record.top
            fault = ["exception", "escaped the entry: %s" % record.exception, where]
        elif watch.fault is not None:
            fault = list(watch.fault)
        elif (any(target in record.calls for target in real)
              and FromScript(record.response.get("__ECD__")) == "RTM0E103"):
            fault = ["RTM0E103", "the reply builders ran and left no __SNDPCK__", record.top]
        if fault is not None:
            element = fault[2]
            self.data["fault"] = {"code": fault[0], "text": fault[1],
                                  "label": element.label if element else None,
                                  "place": element.place if element else None}


def Explore(probe, kind, name, request, real, maxPaths, maxVisits, hits):
    """Every path of the trade or component, up to maxPaths; returns
    (paths as data, whether the budget ended first)."""
    document = probe.main.document
    if document.Owner(kind, name) is None:
        raise ProbeError("%s has no %s %s" % (document.path, kind, name))
    targets = [target for target in document.targets if target not in real]
    walk = Walk(maxPaths, hasattr(os, "fork"))
    prefix = []
    while prefix is not None and not walk.Full():
        watch = Watch(Chooser(prefix), maxVisits, walk)
        try:
            record = _Run(probe, kind, name, request, real, targets, watch)
        except BaseException as error:
            if walk.pipe is None:
                raise
            walk.Report(watch.chooser.trail, {}, "%s: %s" % (type(error).__name__, OneLine(error)))
        if walk.pipe is not None:  # a forked child, whose run has ended
            walk.Report(watch.chooser.trail, record.hits, walk.error)
        if walk.error:
            raise ProbeError(walk.error)
        for key, count in record.hits.items():
            hits[key] = hits.get(key, 0) + count
        prefix = watch.chooser.Following()
    for key, count in walk.hits.items():
        hits[key] = hits.get(key, 0) + count
    return walk.found, walk.exhausted


def _Run(probe, kind, name, request, real, targets, watch):
    """One run, from the entry; in a forked child, the rest of it."""
    stubs = dict((target, watch.Answerer(target)) for target in targets)
    given = dict(request)
    record = probe.Run(trade=name if kind == "trade" else None,
                       component=name if kind == "component" else None,
                       request=ToScript(request), stubs=stubs, watch=watch)
    if not (watch.pruned or watch.served):
        watch.walk.Add(Path(kind, name, given, watch, record, real).data)
    return record
