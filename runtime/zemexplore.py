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

The script is imported once for the whole walk, and a run does not go
through the steps before the one whose answers it changes: at each step
the trade enters, the watch keeps the state there (the dicts the steps
are handed, the scripts' globals, what the run recorded so far), and the
next run, once the entry hands it its first step, puts that state back
and goes on from the step. A step sees of the steps before it only that
state, so each path costs what its own steps cost, however long the
trade. The case recorded for a path still runs from the entry: its
answers are those given before the step as well as in and after it.
"""

import copy
import types

from zemkit import FromScript, ToScript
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
        for index in range(len(self.trail) - 1, -1, -1):
            count, chosen = self.trail[index]
            if chosen + 1 < count:
                return [pair[1] for pair in self.trail[:index]] + [chosen + 1]
        return None


class Watch(object):
    """Follows the runs of one walk, one after another: the element
    running, its visits, the answers given, where an error code that is a
    fault first arose; and, at each step of the trade a run enters, the
    state there, for the runs after it."""

    def __init__(self, maxVisits):
        self.maxVisits = maxVisits
        self.ways = {}         # (step before, step) -> the choices made when first taken
        self.saved = []        # (choices made, step, state) of the steps entered on the path
        self.globals = None    # the scripts' Globals, which a state holds
        self.record = None
        self.Start(Chooser([]))

    def Start(self, chooser):
        """Begins a run making the choices of `chooser`; it starts at the
        last step entered before its first changed choice."""
        self.chooser = chooser
        self.before = None     # the step that ran last
        self.taken = set()     # the ways into steps this run took
        self.pruned = False    # the run joined a way into a step already explored
        self.running = []
        self.visits = {}
        self.answers = []      # (target, Option, element)
        self.fault = None      # (code, text, element)
        self.endless = None    # the element that ran once too often
        self.error = (None, None)
        changed = len(chooser.prefix) - 1
        while self.saved and self.saved[-1][0] > changed:
            self.saved.pop()
        self.ahead = self.saved[-1] if self.saved else None

    def Enter(self, element, function, args=()):
        """Sees an element start; for the trade's first step of a run that
        starts further on, returns the step to go to instead."""
        if element.kind == "step" and element.owner is self.record.top:
            if self.ahead is not None:
                return self._Ahead(element, function, args)
            self._Save(element, args)
        count = self.visits.get(element.key, 0) + 1
        self.visits[element.key] = count
        if count > self.maxVisits:
            self.endless = element
            raise Endless()
        if element.kind == "step" and element.owner is self.record.top:
            self._Join(element)
        self.running.append(element)
        return None

    def _Save(self, step, args):
        made = len(self.chooser.trail)
        if self.saved and self.saved[-1][0] == made and self.saved[-1][1] is step:
            return  # the run that started here
        record = self.record
        state = {"args": [_Copy(arg) for arg in args],
                 "globals": self.globals.Save(),
                 "path": record.path[:-1],  # the step's wrapper has put it there already
                 "answered": dict(record.answers), "calls": dict(record.calls),
                 "trail": list(self.chooser.trail), "before": self.before,
                 "taken": set(self.taken), "visits": dict(self.visits),
                 "answers": list(self.answers), "fault": self.fault, "error": self.error}
        self.saved.append((made, step, state))

    def _Ahead(self, first, function, args):
        """Puts back the state of the run at the step it starts at, and
        names that step to the entry, which runs it next."""
        _, step, state = self.ahead
        self.ahead = None
        record = self.record
        record.hits[first.key] -= 1  # the first step did not run
        record.path[:] = state["path"]
        record.answers.clear()
        record.answers.update(state["answered"])
        record.calls.clear()
        record.calls.update(state["calls"])
        self.chooser.trail = list(state["trail"])
        self.before = state["before"]
        self.taken = set(state["taken"])
        self.visits = dict(state["visits"])
        self.answers = list(state["answers"])
        self.fault = state["fault"]
        self.error = state["error"]
        self.globals.Put(state["globals"])
        for arg, saved in zip(args, state["args"]):
            if isinstance(arg, dict) and isinstance(saved, dict):
                arg.clear()
                arg.update(_Copy(saved))
        return function.__globals__[step.function]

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
        if self.ways.setdefault(way, made) != made:
            self.pruned = True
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


_CONTAINERS = (dict, list, set)


def _Copy(value):
    """A copy that the runs after cannot change; what cannot be copied
    (a logger, a connection) is the process's and is shared."""
    if not isinstance(value, _CONTAINERS):
        return value
    try:
        return copy.deepcopy(value)
    except Exception:  # what it holds cannot be copied: its own keys and items still are
        return copy.copy(value)


class Globals(object):
    """The globals of the scripts' modules that runs change: what is not
    their code. Which those are is looked at again only when a module's
    count of globals changes, so that keeping them costs the same however
    long the script."""

    def __init__(self, modules):
        self.modules = modules
        self.sizes = None
        self.names = None

    def _Names(self):
        sizes = [len(module.__dict__) for module in self.modules]
        if sizes != self.sizes:
            self.sizes = sizes
            self.names = [[key for key, value in module.__dict__.items()
                           if key != "__builtins__" and not isinstance(value, _CODE)]
                          for module in self.modules]
        return self.names

    def Save(self):
        """The globals as they are now."""
        return [dict((key, _Copy(module.__dict__[key])) for key in names if key in module.__dict__)
                for module, names in zip(self.modules, self._Names())]

    def Put(self, saved):
        """Puts the globals back as Save saw them."""
        for module, names, values in zip(self.modules, self._Names(), saved):
            globals_ = module.__dict__
            for key in names:
                if key in values:
                    globals_[key] = _Copy(values[key])
                else:
                    globals_.pop(key, None)


# What a module's globals hold that no run changes: its code.
_CODE = (types.FunctionType, types.ModuleType, type)


class Path(object):
    """One explored path as plain data. What lists it from the entry
    (its answers, elements, response) grows with the path: it is kept
    only for a path with a fault, or for all when they are recorded."""

    def __init__(self, kind, name, request, watch, record, real, whole):
        self.data = {"kind": kind, "name": name, "outcome": record.outcome,
                     "result": FromScript(record.result), "exception": record.exception,
                     "fault": None}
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
        if whole or fault is not None:
            self.data.update({
                "request": request,
                "answers": [[target, option.spec, element.label if element else None]
                            for target, option, element in watch.answers],
                "path": [[element.label, element.place] for element in record.path],
                "steps": record.Steps(), "nodes": record.Nodes(), "calls": dict(record.calls),
                "response": FromScript(record.response)})


def Explore(probe, kind, name, request, real, maxPaths, maxVisits, hits, whole=True):
    """Every path of the trade or component, up to maxPaths; returns
    (paths as data, whether the budget ended first). `whole`: every path
    with all it did, not only those with a fault."""
    document = probe.main.document
    if document.Owner(kind, name) is None:
        raise ProbeError("%s has no %s %s" % (document.path, kind, name))
    # a name nothing defines is left to fail in its node, as it does
    # wherever the path reaches it
    absent = probe.Absent()
    targets = [target for target, call in document.targets.items()
               if target not in real and call not in absent]
    watch = Watch(maxVisits)
    stubs = dict((target, watch.Answerer(target)) for target in targets)
    session = probe.Prepare(trade=name if kind == "trade" else None,
                            component=name if kind == "component" else None,
                            stubs=stubs, watch=watch)
    watch.globals = Globals(session.modules)
    imported = watch.globals.Save()
    paths = []
    prefix = []
    exhausted = False
    while prefix is not None:
        if len(paths) >= maxPaths:
            exhausted = True
            break
        watch.Start(Chooser(prefix))
        watch.globals.Put(imported)
        given = dict(request)
        record = probe.Call(session, request=ToScript(request))
        if not watch.pruned:
            paths.append(Path(kind, name, given, watch, record, real, whole).data)
        prefix = watch.chooser.Following()
    for key, count in session.record.hits.items():
        hits[key] = hits.get(key, 0) + count
    return paths, exhausted
