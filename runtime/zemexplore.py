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
and goes on from the step. The case recorded for a path still runs from
the entry: its answers are those given before the step as well as in and
after it.

A run that enters a step in a state a run before it entered that step in
has joined that run: everything the rest of the run can see (the four
dicts, the scripts' globals, the error globals among them, the visits of
the elements a loop can run again) is equal, and the explorer's answers
from there on are its first ones, as they were then, so the rest of the
run is known. Its later calls get no other answers. It ends there and
takes the outcome of the run it joined, unless it had met a fault before
(or its path is recorded): then it goes on, so that the fault is
reported, with its path and answers, as the whole run it is.
"""

import ast
import gc
import hashlib
import json
import re
import sys
import types

from zemkit import FromScript, ToScript
from zemprobe import (ARGUMENT_CALL, COMPONENT_CALL, CopyOf, INLINE, LIST_CALL, ProbeError,
                      Stop)

# The codes a run-time fault leaves in __ECD__ unless the explorer's own
# answer provoked them.
FAULT_CODES = ("ZEMC0009", "ZEMC0010", "ZEMC0E001", "RTM0E103")
RAISE = object()
_KEY = re.compile(u"^[A-Za-z_][A-Za-z0-9_]*$")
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
        self.frozen = False    # the run joined another: its later calls get their first answer only

    def Next(self, count):
        index = len(self.trail)
        chosen = self.prefix[index] if index < len(self.prefix) else 0
        self.trail.append((1 if self.frozen else count, chosen))
        return chosen

    def Following(self):
        """The prefix of the next path, None after the last."""
        return NextPrefix(self.trail)


def NextPrefix(trail, minimum=0):
    """The prefix of the path after the one whose (options, chosen) are
    `trail`: its last choice with an option left, changed to the next
    option; None when no choice at `minimum` or later has one."""
    for index in range(len(trail) - 1, minimum - 1, -1):
        count, chosen = trail[index]
        if chosen + 1 < count:
            return [pair[1] for pair in trail[:index]] + [chosen + 1]
    return None


class Watch(object):
    """Follows the runs of one walk, one after another: the element
    running, its visits, the answers given, where an error code that is a
    fault first arose; and, at each step of the trade a run enters, the
    state there, for the runs after it."""

    def __init__(self, maxVisits, repeatable):
        self.maxVisits = maxVisits
        self.repeatable = repeatable  # keys of the elements whose visits a later step can see
        self.entered = {}      # (step key, digest of the state there) -> the run that first entered it
        self.known = {}        # the same, from runs elsewhere that a walk split across processes kept
        self.stable = None     # when split: the ids of what every process holds the same
        self.unstable = False  # a state held something made in one process only
        self.keep = []         # what a digest names by identity, kept so that no other takes its id
        self.saved = []        # (choices made, step, state) of the steps entered on the path
        self.globals = None    # the scripts' Globals, which a state holds
        self.imported = None   # what Globals.Save gave as the scripts were imported
        self.record = None
        self.builders = set()  # the keys of the nodes whose code builds the reply
        self.runs = 0
        self.Start(Chooser([]))
        self.runs = 0          # the walk's first run is the next

    def Start(self, chooser, priming=False):
        """Begins a run making the choices of `chooser`; it starts at the
        last step entered before its first changed choice. A priming run
        goes from the entry to that choice and no further, so that a
        process that did not run the path before it holds the state there
        as the run before would have left it."""
        self.chooser = chooser
        self.priming = len(chooser.prefix) - 1 if priming else None
        if priming:
            # it goes from the last step a run before saw as this one will
            while self.saved and not _Leads(self.saved[-1], chooser.prefix):
                self.saved.pop()
        self.checks = []       # the (step key, digest) the run looked up, in order
        self.run = self.runs
        self.runs += 1
        self.joined = None     # (the run joined, the step where, its visit) once the run joined one
        self.resumed = None    # the step the run starts at, whose state is the saved one
        self.began = None      # (step, state) where the run started, when not at the entry
        self.running = []
        self.visits = {}
        self.answers = []      # (target, Option, element)
        self.fault = None      # (code, text, element, how many answers were given before it)
        self.endless = None    # the element that ran once too often
        self.built = False     # a node whose code builds the reply ran
        self.error = (None, None)
        changed = len(chooser.prefix) - 1
        while self.saved and self.saved[-1][0] > changed:
            self.saved.pop()
        self.ahead = self.saved[-1] if self.saved else None

    def Enter(self, element, function, args=()):
        """Sees an element start; for the trade's first step of a run that
        starts further on, returns the step to go to instead."""
        step = element.kind == "step" and element.owner is self.record.top
        if step:
            if self.ahead is not None:
                return self._Ahead(element, function, args)
            self._Save(element, args)
            self._Join(element, args)
        if element.key in self.builders:
            self.built = True
        count = self.visits.get(element.key, 0) + 1
        self.visits[element.key] = count
        if count > self.maxVisits:
            self.endless = element
            raise Endless()
        self.running.append(element)
        return None

    def _Save(self, step, args):
        made = len(self.chooser.trail)
        if self.saved and self.saved[-1][0] == made and self.saved[-1][1] is step:
            return  # the run that started here
        record = self.record
        state = {"args": [CopyOf(arg) for arg in args],
                 "globals": self.globals.Save(),
                 "path": record.path[:-1],  # the step's wrapper has put it there already
                 "answered": dict(record.answers), "calls": dict(record.calls),
                 "trail": list(self.chooser.trail),
                 "visits": dict(self.visits),
                 "answers": list(self.answers), "fault": self.fault, "error": self.error,
                 "joined": self.joined is not None, "built": self.built}
        self.saved.append((made, step, state))

    def _Ahead(self, first, function, args):
        """Puts back the state of the run at the step it starts at, and
        names that step to the entry, which runs it next."""
        _, step, state = self.ahead
        self.ahead = None
        self.resumed = step
        self.began = (step, state)
        record = self.record
        record.hits[first.key] -= 1  # the first step did not run
        record.path[:] = state["path"]
        record.answers.clear()
        record.answers.update(state["answered"])
        record.calls.clear()
        record.calls.update(state["calls"])
        self.chooser.trail = list(state["trail"])
        self.visits = dict(state["visits"])
        self.answers = list(state["answers"])
        self.fault = state["fault"]
        self.error = state["error"]
        self.built = state["built"]
        self.globals.Put(state["globals"])
        for arg, saved in zip(args, state["args"]):
            if isinstance(arg, dict) and isinstance(saved, dict):
                arg.clear()
                arg.update(CopyOf(saved))
        return function.__globals__[step.function]

    def _Join(self, step, args):
        """Notes the state the run enters the step in; a run entering it
        in a state noted before joins the run that noted it."""
        if self.joined is not None or self.priming is not None:
            return  # its rest is that of the run it joined; a priming run is no run
        if self.resumed is step:
            self.resumed = None
            return  # the state is the one saved, noted by the run it was saved in
        key = (step.key, self._Digest(args))
        self.checks.append(key)
        first = self.known.get(key)
        if first is None:
            first = self.entered.setdefault(key, self.run)
        if first == self.run:
            return
        self.joined = (first, step, self.visits.get(step.key, 0) + 1)
        self.chooser.frozen = True
        if self.fault is None:
            raise Stop()

    def Share(self):
        """Before the walk is split: what a state may name by identity
        and still mean the same in every process forked from this one:
        every object there is now (the scripts' functions, what their
        globals hold), not one made later in one process only."""
        self.stable = set(id(item) for item in gc.get_objects())
        self.stable.update(id(item) for item in self.keep)

    def _Digest(self, args):
        """What the rest of a run can see at a step, as a short text."""
        visits = [(key, count) for key, count in sorted(self.visits.items())
                  if key in self.repeatable]
        kept = len(self.keep)
        form = (Canonical(list(args), self.keep), self.globals.Canonical(self.keep), visits)
        if self.stable is not None and any(id(item) not in self.stable
                                           for item in self.keep[kept:]):
            self.unstable = True
        text = repr(form)
        return hashlib.sha1(text if isinstance(text, bytes)
                            else text.encode("utf-8", "backslashreplace")).hexdigest()

    def Leave(self, element, function):
        self.running.pop()
        names = function.__globals__
        error = (names.get("__ECD__"), names.get("__MSG__"))
        if error == self.error:
            return
        self.error = error
        code = FromScript(error[0])
        if self.joined is not None:
            return  # a fault from here on is the joined run's, reported with it
        if self.fault is None and code in FAULT_CODES and not self._Provoked(element):
            self.fault = (code, FromScript(error[1]), element, len(self.answers))

    def _Provoked(self, element):
        """Whether the explorer's last answer, given in this element, was
        malformed on purpose."""
        if not self.answers:
            return False
        _, option, where = self.answers[-1]
        return where is element and option.deliberate

    def Answerer(self, target):
        def Answer(*args):
            if self.priming is not None and len(self.chooser.trail) == self.priming:
                raise Stop()  # the priming run has reached the choice the next run changes
            element = self.running[-1] if self.running else None
            options = Options(element)
            option = options[self.chooser.Next(len(options))]
            self.answers.append((target, option, element))
            if option.value is RAISE:
                raise Exception(ToScript(option.spec["raise"]))
            return ToScript(option.value)
        return Answer


def _Leads(saved, prefix):
    """Whether the state saved at a step is the one a run making the
    choices of `prefix` enters it in: the choices before it are the
    prefix's, and its run had not joined another (which leaves its later
    choices without options)."""
    made, _, state = saved
    if made >= len(prefix) or state["joined"]:
        return False
    return all(chosen == prefix[index] for index, (_, chosen) in enumerate(state["trail"]))


def Canonical(value, keep, depth=0):
    """A form of the value, equal for values that a script cannot tell
    apart: the type of each part written with it (True is not 1), dicts
    in the order Python 3 keeps them in (that of their keys' coming,
    which copies keep), under Python 2 and for sets their contents alone
    (their order follows from the history of their hash table, which the
    explorer's own copies of a state change), code and objects by identity
    (kept alive in `keep`, so that no later object takes the id) and an
    object's attributes with it. Deeper than a state goes, or round a
    ring, a part is named by identity too: two such states are then told
    apart, never taken for equal."""
    kind = type(value)
    if value is None or kind in _PLAIN:
        return (kind.__name__, value)
    if kind is float:
        return ("float", repr(value))  # nan never equals itself; -0.0 shows
    if depth > 40:
        keep.append(value)
        return ("deep", id(value))
    if kind in (list, tuple):
        return (kind.__name__, tuple(Canonical(item, keep, depth + 1) for item in value))
    if kind is dict:
        items = tuple((Canonical(key, keep, depth + 1), Canonical(item, keep, depth + 1))
                      for key, item in value.items())
        return ("dict", items if _ORDERED_DICTS else tuple(sorted(items, key=repr)))
    if kind in (set, frozenset):
        return (kind.__name__, tuple(sorted((Canonical(item, keep, depth + 1) for item in value),
                                            key=repr)))
    keep.append(value)
    attributes = getattr(value, "__dict__", None)
    if isinstance(value, _CODE) or not isinstance(attributes, dict):
        return ("id", kind.__name__, id(value))
    return ("object", kind.__name__, id(value), Canonical(attributes, keep, depth + 1))


_PLAIN = tuple(set([bool, int, type(2 ** 64), str, bytes, type(u"")]))
_ORDERED_DICTS = sys.version_info[0] >= 3


class Globals(object):
    """The globals of the scripts' modules that runs change: what is not
    their code (what they bound to functions, modules and classes when
    they were imported). Which those are is looked at again only when a
    module's count of globals changes, so that keeping them costs the same
    however long the script."""

    def __init__(self, modules):
        self.modules = modules
        self.code = [set(key for key, value in module.__dict__.items()
                         if key == "__builtins__" or isinstance(value, _CODE))
                     for module in modules]
        self.sizes = None
        self.names = None

    def _Names(self):
        sizes = [len(module.__dict__) for module in self.modules]
        if sizes != self.sizes:
            self.sizes = sizes
            # a global that holds a function, such as the default exception
            # node, is state as any other
            self.names = [sorted(key for key in module.__dict__ if key not in code)
                          for module, code in zip(self.modules, self.code)]
        return self.names

    def Save(self):
        """The globals as they are now."""
        return [dict((key, CopyOf(module.__dict__[key])) for key in names if key in module.__dict__)
                for module, names in zip(self.modules, self._Names())]

    def Canonical(self, keep):
        """The globals as they are now, in a form that compares them."""
        return [Canonical([(key, module.__dict__.get(key, _UNSET)) for key in names], keep)
                for module, names in zip(self.modules, self._Names())]

    def Put(self, saved):
        """Puts the globals back as Save saw them."""
        for module, names, values in zip(self.modules, self._Names(), saved):
            globals_ = module.__dict__
            for key in names:
                if key in values:
                    globals_[key] = CopyOf(values[key])
                else:
                    globals_.pop(key, None)


_UNSET = object()
# What a module's globals hold that no run changes: its code.
_CODE = (types.FunctionType, types.ModuleType, type)


def Repeatable(document, top):
    """The keys of the elements of the trade or component `top` that a
    run can enter again: a step or node on a ring of jumps, and every node
    of a step on one. Only their visits can end a later part of the run
    at --max-visits, so only they are state."""
    steps = [element for element in document.elements
             if element.owner is top and element.kind == "step"]
    repeatable = _OnRings(steps)
    for owner in [top] + steps:
        nodes = [element for element in document.elements
                 if element.owner is owner and element.kind == "node"]
        if owner.key in repeatable:
            repeatable.update(node.key for node in nodes)
        else:
            repeatable.update(_OnRings(nodes))
    return repeatable


def _OnRings(elements):
    """The keys of those of the elements that a path of their jumps leads
    back to (Tarjan's strongly connected components, without recursion)."""
    document = elements[0].document if elements else None
    keys = set(element.key for element in elements)
    following = dict((element.key, [key for key in (document.Key({"id": jump.get("to")})
                                                    for jump, _, _ in element.jumps)
                                    if key in keys])
                     for element in elements)
    index, low, stack, onStack, rings = {}, {}, [], set(), set()
    for root in following:
        if root in index:
            continue
        work = [(root, iter(following[root]))]
        index[root] = low[root] = len(index)
        stack.append(root)
        onStack.add(root)
        while work:
            key, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = len(index)
                    stack.append(successor)
                    onStack.add(successor)
                    work.append((successor, iter(following[successor])))
                    advanced = True
                    break
                if successor in onStack:
                    low[key] = min(low[key], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[key])
            if low[key] == index[key]:
                component = []
                while True:
                    member = stack.pop()
                    onStack.discard(member)
                    component.append(member)
                    if member == key:
                        break
                if len(component) > 1 or key in following[key]:
                    rings.update(component)
    return rings


class Path(object):
    """One explored path as plain data. What lists it from the entry
    (its answers, elements, response) grows with the path: it is kept
    only for a path with a fault. With `whole`, it holds the case that
    replays it ("case"), which runs only the path's own part."""

    def __init__(self, kind, name, request, watch, record, builders, whole, given):
        self.data = {"kind": kind, "name": name, "outcome": record.outcome,
                     "result": FromScript(record.result), "exception": record.exception,
                     "fault": None}
        fault = self._Fault(watch, record, builders)
        self.data["ended"] = _Ended(self.data, watch)
        if fault is not None:
            element = fault[2]
            before = watch.answers[:fault[3]] if len(fault) > 3 else watch.answers
            self.data["fault"] = {"code": fault[0], "text": fault[1],
                                  "after": _AnsweredInline(before),
                                  "label": element.label if element else None,
                                  "id": element.id if element else None,
                                  "place": element.place if element else None}
        if whole and watch.endless is None:
            self.data["case"] = _Case(kind, name, request, given, watch, record)
        if fault is not None:
            self.data.update({
                "request": request,
                "answers": [[target, option.spec, element.label if element else None]
                            for target, option, element in watch.answers],
                "path": [[element.label, element.place] for element in record.path],
                "steps": record.Steps(), "nodes": record.Nodes(), "calls": dict(record.calls),
                "response": FromScript(record.response)})


    @staticmethod
    def _Fault(watch, record, builders):
        """(code, text, element[, answers before it]) of the path's own
        fault, or None; what a path that joined another meets after it
        joined is that one's."""
        if watch.joined is not None:
            return watch.fault
        if watch.endless is not None:
            return ("max-visits", "%s ran more than %d times (a possible endless loop)"
                    % (watch.endless.label, watch.maxVisits), watch.endless)
        if record.exception is not None:
            where = record.path[-1] if record.path else record.top
            return ("exception", "escaped the entry: %s" % record.exception, where)
        if watch.fault is not None:
            return watch.fault
        # the explorer's answers build no reply: only a reply builder that
        # ran (named, or one whose code or answer sets the reply) leaves a
        # missing reply to the document
        if (FromScript(record.response.get("__ECD__")) == "RTM0E103"
                and builders.Ran(record, watch)):
            return ("RTM0E103", "the reply builders ran and left no __SNDPCK__", record.top)
        return None


class Builders(object):
    """What builds a reply: the targets named so, and the nodes whose own
    code (a debug stub's Code, an argument) assigns it, each read once."""

    def __init__(self, targets, elements):
        self.targets = targets
        self.nodes = set(element.key for element in elements
                         if element.kind == "node" and _SetsReply(element))

    def Ran(self, record, watch):
        """Whether one ran on the path."""
        return watch.built or any(target in record.calls for target in self.targets)


def _SetsReply(element):
    """Whether the user's code the model holds for the node assigns
    X["__SNDPCK__"]; code that does not parse sets nothing."""
    for part in element.data.get("user_code") or []:
        try:
            tree = ast.parse((part.get("text") or u"").strip())
        except Exception:  # noqa: BLE001 - any text a document holds
            continue
        for item in ast.walk(tree):
            if (isinstance(item, ast.Subscript) and isinstance(item.ctx, ast.Store)
                    and _Constant(item.slice) == "__SNDPCK__"):
                return True
    return False


def _Constant(node):
    """A subscript's string key under 2.7 (Index of Str) and 3 (Constant)."""
    node = getattr(node, "value", node) if type(node).__name__ == "Index" else node
    if type(node).__name__ == "Str":
        return node.s
    return getattr(node, "value", None) if type(node).__name__ == "Constant" else None


def _Case(kind, name, request, given, watch, record):
    """The case that replays the path's own part: from the step the run
    started at, with the dicts and globals kept there (when they are
    plain data), else from the entry; up to the step where it joined an
    explored path, if it stopped there, else to the end. A recording so
    holds each step a walk ran once, however many paths pass it."""
    case = {kind: name, "request": request}
    case.update(given)
    answers, path, visits = watch.answers, record.path, {}
    start = _Start(watch.began, watch.globals.modules[0], watch.imported[0]) if watch.began else None
    if start is not None:
        _, state = watch.began
        case.update(start)
        answers = answers[len(state["answers"]):]
        path = path[len(state["path"]):]
        visits = state["visits"]
    if watch.joined is not None and record.stopped:
        _, step, visit = watch.joined
        case["until"] = {"step": step.data["step"], "visit": visit - visits.get(step.key, 0)}
    stubs = {}
    for target, option, _ in answers:
        stubs.setdefault(target, {"answers": []})["answers"].append(option.spec)
    case["stubs"] = stubs
    expect = {"outcome": record.outcome, "response": FromScript(record.response),
              "nodes": [element.PathName() for element in path if element.kind == "node"]}
    if kind == "trade":
        expect["steps"] = [element.PathName() for element in path if element.kind == "step"]
    if record.exception is not None:
        expect["raises"] = record.exception
    case["expect"] = expect
    return case


def _Same(imported, value):
    try:
        return type(imported) is type(value) and bool(imported == value)
    except Exception:  # an object that cannot be compared is taken as changed
        return False


class _NotPlain(Exception):
    """A value that JSON would not give back as it is."""


def _Start(began, module, imported):
    """What a case that starts at the step needs, as plain data: the step,
    the four dicts it is handed, the script's globals that differ from
    those it was imported with (by name those that hold a function of
    it); None when something there is not plain."""
    step, state = began
    try:
        dicts = [_Plain(value) for value in state["args"]]
        values, functions = {}, {}
        if set(imported) - set(state["globals"][0]):
            return None  # a global the runs deleted: a case cannot say so
        for key, value in state["globals"][0].items():
            if key in imported and _Same(imported[key], value):
                continue  # a fresh instance of the script holds it so
            if isinstance(value, types.FunctionType):
                if module.__dict__.get(value.__name__) is not value:
                    raise _NotPlain()
                functions[key] = value.__name__
            else:
                values[key] = _Plain(value)
    except _NotPlain:
        return None
    if len(dicts) != 4:
        return None
    start = {"step": step.data["step"], "globals": values}
    if functions:
        start["functions"] = functions
    return dict(zip(("request", "response", "send", "receive"), dicts), start=start)


def _Plain(value):
    """The value as JSON gives it back, or _NotPlain."""
    if isinstance(value, float) and (value != value or value in (float("inf"), float("-inf"))):
        raise _NotPlain()  # no JSON holds it
    if value is None or isinstance(value, (bool, int, float, type(2 ** 64))):
        return value
    if isinstance(value, (bytes, type(u""))):
        return FromScript(value)
    if type(value) is list:
        return [_Plain(item) for item in value]
    if type(value) is dict and all(isinstance(key, (bytes, type(u""))) for key in value):
        return dict((FromScript(key), _Plain(item)) for key, item in value.items())
    raise _NotPlain()


def _AnsweredInline(answers):
    """What a fault says of the inline function the explorer answered
    before it, last: a path the document's own code might never take."""
    for target, option, element in reversed(answers):
        if element is not None and element.type == INLINE and element.call:
            if option.value is RAISE:
                return " (after %s raised by the explorer)" % element.call
            return " (after %s answered %s by the explorer)" % (element.call,
                                                              json.dumps(option.spec))
    return ""


def _Ended(data, watch):
    """How the path ended, as the report counts paths."""
    if watch.endless is not None:
        return "stopped at --max-visits"
    if data["exception"] is not None:
        return "raised %s" % data["exception"].split(":")[0]
    outcome = data["outcome"] or [None, None, None]
    if outcome[0] == "N":
        return "end N"
    return "end %s %s" % (outcome[0], outcome[1])


def Explore(probe, kind, name, settings, maxPaths, hits):
    """Every path of the trade or component, up to maxPaths, under the
    request given and the variants of it that lead somewhere new; returns
    (paths as data, whether the budget ended first, the least budget that
    gives these paths: None when it ended first). `settings`: what
    zemtest --explore was told (see RunExploreWorker)."""
    document = probe.main.document
    top = document.Owner(kind, name)
    if top is None:
        raise ProbeError("%s has no %s %s" % (document.path, kind, name))
    real = settings["real"]
    answered = document.inline if settings.get("answerInline") else set(settings.get("answer", []))
    # a name nothing defines is left to fail in its node, as it does
    # wherever the path reaches it; an inline function is the document's
    # own code and runs as written unless the explorer is told to answer it
    absent = probe.Absent()
    targets = [target for target, call in document.targets.items()
               if target not in real and call not in absent
               and (target not in document.inline or target in answered)]
    whole = settings.get("record", True)
    watch = Watch(settings["maxVisits"], Repeatable(document, top))
    stubs = dict((target, watch.Answerer(target)) for target in targets)
    session = probe.Prepare(trade=name if kind == "trade" else None,
                            component=name if kind == "component" else None,
                            stubs=stubs, watch=watch)
    calls = _InlineCalls(probe, top, answered)
    contexts = _Contexts(session.modules[0], calls)
    watch.globals = Globals(session.modules)
    walk = _Walk(probe, session, watch, kind, name, settings, contexts)
    request = settings["requests"].get(name, {})
    paths, exhausted = walk.Paths(request, maxPaths)
    # a walk runs whole only where the budget left holds all its paths,
    # those of a variant it then drops among them
    needed = len(paths)
    optional = settings.get("optional", {}).get(name, [])
    keys = _KeysRead(probe, calls, request, real)
    for variant, key, value in Variants(request, keys, optional):
        if exhausted:
            break
        if value is not _MISSING and not real and not contexts.Changed(key, value):
            continue  # no inline function takes another branch for it: the walk would be the same
        before = dict(walk.hits)
        more, exhausted = walk.Paths(variant, maxPaths - len(paths))
        needed = max(needed, len(paths) + len(more))
        if not _Reached(before, walk.hits):
            walk.hits = before
            continue
        for path in more:
            if "joined" in path:
                path["joined"]["path"] += len(paths)
        paths.extend(more)
    for key, count in walk.hits.items():
        hits[key] = hits.get(key, 0) + count
    return paths, exhausted, None if exhausted else needed


def _Reached(before, after):
    """Whether a walk took an element or jump the walks before it did not."""
    return any(key not in before for key in after)


class _Walk(object):
    """The walks of one trade or component, one per request: each is
    every path under that request."""

    def __init__(self, probe, session, watch, kind, name, settings, contexts):
        self.probe = probe
        self.session = session
        self.watch = watch
        self.kind = kind
        self.name = name
        # a node of the trade or component itself: the path it runs is the one it lists
        self.builders = Builders(settings.get("replyBuilders", []),
                                 [element for document in probe.documents
                                  for element in document.elements
                                  if element.Top() is session.record.top])
        watch.builders = self.builders.nodes
        self.whole = settings.get("record", True)
        # what the entry is handed besides the request, as --response,
        # --send, --receive give it (the two last for a component only)
        self.given = dict((key, settings.get(key) or {}) for key in ("response", "send", "receive")
                          if settings.get(key) and (key == "response" or kind == "component"))
        self.imported = watch.globals.Save()
        watch.imported = self.imported
        self.contexts = contexts
        self.hits = {}  # what the walks of the trade or component hit, from each run's record
        session.record.hits.clear()
        # processes one walk may be split across (see zemsubtrees); the
        # state of modules the explorer does not watch would differ there
        self.split = settings.get("split", 1) if not settings["real"] else 1
        self.jumps = set(key for document in probe.documents for element in document.elements
                         for _, _, key in element.jumps)

    def Paths(self, request, maxPaths):
        """Every path under the request, up to maxPaths; (paths, whether
        the budget ended first)."""
        self.watch.entered.clear()  # no state under one request is one under another
        if self.split > 1 and maxPaths > 1:
            from zemsubtrees import SplitPaths
            done = SplitPaths(self, request, maxPaths, self.split)
            if done is not None:
                return done
        return self.Walked(request, maxPaths)

    def Walked(self, request, maxPaths):
        """Every path under the request, one run after another."""
        watch = self.watch
        watch.entered.clear()  # a split walk that gave up left its states here
        paths = []
        prefix = []
        while prefix is not None:
            if len(paths) >= maxPaths:
                return paths, True
            path = self.Run(request, prefix, paths.__getitem__, len(paths))
            paths.append(path)
            prefix = watch.chooser.Following()
        return paths, False

    def Run(self, request, prefix, joined, run, priming=False):
        """The path that makes the choices of `prefix`, the run numbered
        `run`; `joined(run)` gives the path of a run it may join. With
        `priming`, a priming run goes first (see Watch.Start)."""
        watch = self.watch
        if priming and prefix and self.kind == "trade":
            self._Prime(request, prefix)
        watch.runs = run
        watch.Start(Chooser(prefix))
        record = self._Call(request)
        path = Path(self.kind, self.name, dict(request), watch, record, self.builders,
                    self.whole, self.given).data
        # the record counts one run: what it ran, not the size of the trade
        self.gained = dict((key, count) for key, count in record.hits.items() if count)
        record.hits.clear()  # in place: the wrappers hold it
        self.Count(self.gained)
        # what a recording must still take when it keeps a few paths only
        path["taken"] = sorted(key for key, count in self.gained.items()
                               if key in self.jumps and count > 0)
        if watch.joined is not None:
            _Joined(joined, watch, record, path)
        return path

    def _Call(self, request):
        """One run of the entry, the globals as imported; its record."""
        self.watch.globals.Put(self.imported)
        given = dict((key, ToScript(value)) for key, value in self.given.items())
        return self.probe.Call(self.session, request=ToScript(request), **given)

    def Count(self, gained):
        """Adds what a run hit to the walks' hits."""
        hits = self.hits
        for key, count in gained.items():
            hits[key] = hits.get(key, 0) + count

    def _Prime(self, request, prefix):
        """Runs from the entry up to the choice the prefix changes and
        forgets the run but for the states it saved at its steps."""
        paused, self.contexts.paused = self.contexts.paused, True
        try:
            self.watch.Start(Chooser(prefix), priming=True)
            self._Call(request)
        finally:
            self.contexts.paused = paused
            self.session.record.hits.clear()  # what it ran is counted by the run after it
            self.watch.priming = None


# What a request variant leaves out of the request.
_MISSING = object()
# Numbers far above what a field of an amount allows, and one within
# the range that amounts of the kind "large" take.
_LARGE = (100000, 10 ** 15)


def Variants(request, keys, optional):
    """Requests that differ from `request` in one key: a key of `keys`
    empty, zero, negative, large, of the other type, or missing where the
    document lets it be (a field declared optional, a key it does not
    declare); a field of `optional` missing."""
    seen = set()
    for key in keys + [key for key in optional if key not in keys]:
        base = request.get(key, _MISSING)
        values = []
        if base is not _MISSING and key in optional:
            values.append(_MISSING)
        if key in keys:
            values += _Values(base)
        for value in values:
            variant = dict(request)
            if value is _MISSING:
                variant.pop(key, None)
            else:
                variant[key] = value
            form = repr(sorted((name, type(item).__name__, item) for name, item in variant.items()))
            if variant != request and form not in seen:
                seen.add(form)
                yield variant, key, value


def _Values(base):
    """The values a key of the request is tried with besides `base`."""
    if isinstance(base, (int, float)) and not isinstance(base, bool):
        kind = type(base)
        return [kind(0), kind(-1)] + [kind(large) for large in _LARGE] + [u"%s" % base]
    return [u"", u"0", u"-1"] + [u"%d" % large for large in _LARGE] + [1]


def _InlineCalls(probe, top, answered):
    """The names the script calls the inline functions by that the owner's
    nodes run for real."""
    document = probe.main.document
    skipped = set(document.targets.get(target) for target in answered)
    return set(element.call for element in document.elements
               if element.Top() is top and element.type == INLINE and element.call
               and element.call not in skipped)


def _KeysRead(probe, calls, request, real):
    """The keys at which a variant of the request can change the path:
    each text that the inline functions `calls` hold as a constant, as a
    key of __REQ__ is written, and, where a target runs for real, every
    key the request holds. An answered call does not look at what it is
    handed."""
    keys = sorted(request) if real else []
    for code in _CodeObjects(probe.main.code):
        if code.co_name not in calls:
            continue
        for constant in code.co_consts:
            text = FromScript(constant) if isinstance(constant, (bytes, type(u""))) else None
            if text and _KEY.match(text) and not text.startswith("__") and text not in keys:
                keys.append(text)
    return keys


class _Contexts(object):
    """What the inline functions run for real were handed, the first few
    times each ran, so that a request variant is walked only where one of
    them, handed it there, takes another branch."""

    KEPT = 4

    def __init__(self, module, calls):
        self.module = module
        self.seen = {}   # call -> [(its function, request, response)]
        self.functions = {}
        self.paused = False    # a priming run: what it hands them was handed before
        self.collected = None  # in a process of a split walk: call -> [(request, response)] of a run
        self.sated = False     # there: the walk has all it keeps
        for call in calls:
            function = module.__dict__.get(call)
            if callable(function):
                self.functions[call] = function
                module.__dict__[call] = self._Keeper(call, function)

    def _Keeper(self, call, function):
        kept = self.seen.setdefault(call, [])

        def Keep(*args):
            if self.paused or len(args) != 2:
                return function(*args)
            if self.collected is not None:
                if self.sated:
                    return function(*args)
                # the walk takes them in the order of its runs, as many as it lacks
                mine = self.collected.setdefault(call, [])
                if len(kept) + len(mine) < self.KEPT:
                    mine.append((CopyOf(args[0]), CopyOf(args[1])))
            elif len(kept) < self.KEPT:
                kept.append((function, CopyOf(args[0]), CopyOf(args[1])))
            return function(*args)
        Keep.__name__ = getattr(function, "__name__", call)
        return Keep

    def Take(self, collected):
        """What a run of a split walk collected, as if it had run here."""
        for call, contexts in collected.items():
            kept = self.seen[call]
            for request, response in contexts[:max(0, self.KEPT - len(kept))]:
                kept.append((self.functions[call], request, response))

    def Full(self):
        """Whether the first few contexts of every call are kept."""
        return all(len(kept) >= self.KEPT for kept in self.seen.values())

    def Changed(self, key, value):
        """Whether an inline function takes another branch, in a context
        it ran in, with the request's `key` holding `value`."""
        key = ToScript(key)
        for kept in self.seen.values():
            for function, request, response in kept:
                varied = CopyOf(request)
                varied[key] = ToScript(value)
                if _Branch(function, request, response) != _Branch(function, varied, response):
                    return True
        return False


def _Branch(function, request, response):
    """The branch an inline node takes for what the function answers."""
    try:
        answer = function(CopyOf(request), CopyOf(response))
    except Exception as error:
        return ("raised", type(error).__name__)
    if type(answer) is bool or type(answer) is int:
        return answer > 0
    return None


def _CodeObjects(code):
    """The code objects within a module's code, itself first."""
    found = [code]
    for item in found:
        found.extend(constant for constant in item.co_consts if isinstance(constant, types.CodeType))
    return found


def _Joined(joined, watch, record, path):
    """Notes which explored path the path joined, and where; one that
    stopped there ends as that one did. `joined(run)`: the path of a run."""
    first, step, _ = watch.joined
    path["joined"] = {"path": first + 1, "label": step.label, "place": step.place}
    if record.stopped and watch.endless is None:
        ended = joined(first)
        for key in ENDING:
            path[key] = ended[key]


# What a path that stopped where it joined another takes of that one.
ENDING = ("outcome", "result", "exception", "ended")
