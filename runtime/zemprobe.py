# -*- coding: utf-8 -*-
"""Runs one trade or component of a compiled script with stubs for what it
calls, as on a fresh instance of the script, and records what ran (Python 2.7
and 3): the steps and nodes in order, the jumps taken, the calls made, the
outcome. zemtest runs its cases through it.

What ran is observed on the generated functions themselves: every step and
node is a module function of a known name (zemflow --format json gives the
names), and the script looks each one up in its module when it jumps, so a
wrapper put in its place sees every run of it and what it returned.
"""

import copy
import os
import sys
import traceback
import types

from zemkit import (EntryName, FillRequest, FromScript, GlobalError, InlineName, OneLine,
                    SetUpPath, ToScript)

NOTHING = object()   # no answer seen
RAISED = object()    # the call raised
_FAILED = object()   # an answer no jump takes

# Node Types whose result decides their jump.
LIST_CALL, INLINE, COMPONENT_CALL, ARGUMENT_CALL, EXCEPTION_DEFAULT = 1, 5, 7, 11, 6


class Stop(BaseException):
    """Raised by a watch to end a run early; the script's handlers, which
    catch Exception, let it pass."""


class ProbeError(Exception):
    """What makes a run impossible: a script that does not import, a trade
    it lacks. One line; `syntax` holds where Python could not read a
    script (script, line, type, text)."""
    syntax = None


class Element(object):
    """A trade, component, step or node of the model, with what a run needs
    to know of it."""

    def __init__(self, kind, data, document, owner=None):
        self.kind = kind
        self.data = data
        self.document = document
        self.owner = owner
        self.id = data.get("id")
        self.key = document.Key(data)
        self.function = data.get("function")
        self.call = data.get("call")
        self.type = data.get("type")
        self.jumps = []        # (jump, target function, hit key) of its jumps
        self.handler = None    # its table's (handler jump, handler function, hit key)
        self.label = data.get("label")
        self.place = "%s:%s:%s" % (document.path, data.get("line"), data.get("column"))
        self.lines = data.get("script_lines")  # [first, last] in the script

    def Holds(self, line):
        """Whether line `line` of the script is in its function."""
        return self.lines is not None and self.lines[0] <= line <= self.lines[1]

    def CodeLine(self, line):
        """An inline function's line of code (from 1) that the script's
        line `line` is, and the document line it stands on; None for any
        other line."""
        codeLines = self.data.get("code_lines") or []
        if self.kind != "function" or not self.Holds(line):
            return None
        index = line - self.lines[0]
        return (index + 1, codeLines[index]) if index < len(codeLines) else None

    def Where(self, line):
        """The place and label that line `line` of the script, in this
        element's function, is shown as: an inline function's own line of
        code at its document line."""
        code = self.CodeLine(line)
        if code is None:
            return self.place, self.label
        return "%s:%s" % (self.document.path, code[1]), "%s line %d" % (self.label, code[0])

    def Top(self):
        """The trade or component the element belongs to."""
        return self if self.owner is None else self.owner.Top()

    def PathName(self):
        """How a path names it: a step's Id, a node's "<step>.<node>", a
        component's node its Id."""
        if self.kind == "step":
            return self.data["step"]
        if self.owner.kind == "step":
            return "%s.%s" % (self.owner.data["step"], self.data["node"])
        return "%s" % self.data["node"]

    def JumpTaken(self, answer, target):
        """The key of the jump that led from this node to `target`, given
        the answer its call gave (NOTHING when none was seen); None when the
        flow went there by a failure that no jump describes."""
        code = _CodeOf(self.type, answer)
        for jump, function, key in self.jumps:
            if jump["kind"] != "jump" or function != target.function:
                continue
            if code is None or code in jump["codes"]:
                return key
        if self.handler is not None and target.function == self.handler[1]:
            return self.handler[2]
        return None


def _CodeOf(nodeType, answer):
    """The result code a node's function jumps on, as its writer tests it;
    None when the node takes no answer or none was seen."""
    if answer is NOTHING:
        return None
    if answer is RAISED:
        return _FAILED
    if nodeType in (LIST_CALL, ARGUMENT_CALL):
        if type(answer) is list and len(answer) >= 3:
            return answer[0]
        return _FAILED
    if nodeType == COMPONENT_CALL:
        return 1 if answer == True else 0 if answer == False else _FAILED  # noqa: E712
    if nodeType == INLINE:
        if type(answer) is int or type(answer) is bool:
            return 1 if answer > 0 else 0
        return _FAILED
    return None


class Document(object):
    """One document's model (zemflow --format json) indexed for runs."""

    def __init__(self, model, path, index):
        self.model = model
        self.path = path
        self.index = index
        self.kind = model.get("kind")
        self.functions = {}   # function name -> Element
        self.owners = []      # trades and components, in document order
        self.elements = []    # every element, in document order
        self.targets = {}     # target as the document writes it -> the name the script calls
        self.inline = set()   # the targets that are inline functions of the document
        for segment in model.get("segments", []):
            for function in segment.get("functions", []):
                self._Add(Element("function", function, self))
        for trade in model.get("trades", []):
            self._AddTrade(trade)
        for component in model.get("components", []):
            self._AddOwner(Element("component", component, self), component.get("nodes", []))

    def _Add(self, element):
        self.elements.append(element)
        if element.function:
            self.functions[element.function] = element
        return element

    def _AddTrade(self, data):
        trade = self._Add(Element("trade", data, self))
        self.owners.append(trade)
        for step in data.get("steps", []):
            element = self._AddCaller(Element("step", step, self, trade), step.get("component"))
            element.jumps = [(jump, None, self.Key(jump)) for jump in step.get("jumps", [])]
            self._AddNodes(element, step.get("nodes", []))

    def _AddOwner(self, owner, nodes):
        self._Add(owner)
        self.owners.append(owner)
        self._AddNodes(owner, nodes)

    def _AddCaller(self, element, target):
        if element.call and target:
            self.targets[target] = element.call
        return self._Add(element)

    def _AddNodes(self, owner, nodes):
        functionOf = dict((node["id"], node.get("function")) for node in nodes)
        handler = None
        elements = []
        for node in nodes:
            target = node.get("target")
            if node.get("type") == INLINE and target:
                target = target.split(".")[-1]
                self.inline.add(target)
            element = self._AddCaller(Element("node", node, self, owner), target)
            element.jumps = [(jump, functionOf.get(jump["to"]), self.Key(jump))
                             for jump in node.get("jumps", [])]
            for item in element.jumps:
                if item[0]["kind"] == "handler":
                    handler = item
            elements.append(element)
        for element in elements:
            element.handler = handler

    def ElementAt(self, line):
        """The element whose function holds line `line` of the script,
        None when none does."""
        found = None
        for element in self.elements:
            if element.Holds(line) and (found is None or element.lines[1] - element.lines[0]
                                        < found.lines[1] - found.lines[0]):
                found = element
        return found

    def Key(self, element):
        """How a run's hits name an element or jump of this document."""
        return "%s:%s" % (self.index, element.get("id"))

    def Owner(self, kind, name):
        for owner in self.owners:
            if owner.kind == kind and owner.data.get("name") == name:
                return owner
        return None


class _Frame(object):
    """A step or component being run: the last node result in it."""
    __slots__ = ("last", "raised")

    def __init__(self):
        self.last = NOTHING
        self.raised = False


class Record(object):
    """What one run did."""

    def __init__(self, top):
        self.top = top            # the trade or component Element run, or None
        self.path = []            # its steps and nodes, in the order they ran
        self.hits = {}            # element or jump key -> times
        self.calls = {}           # target -> times called
        self.answers = {}         # called name -> its last answer
        self.frames = []
        self.result = None
        self.exception = None     # "Type: text"
        self.traceback = []       # lines, script lines shown as their elements
        self.response = {}
        self.send = {}
        self.receive = {}
        self.outcome = None
        self.watch = None         # sees every step and node start and end
        self.stopped = False      # the watch ended the run
        self.until = None         # [step key, entries left] where the run is to stop

    def Reset(self):
        """Forgets what a run did, but not its hits; the wrappers keep the
        containers, which are emptied in place."""
        del self.path[:]
        del self.frames[:]
        self.answers.clear()
        self.calls.clear()
        self.result = self.exception = self.outcome = None
        self.traceback = []
        self.send, self.receive = {}, {}
        self.stopped = False

    def Hit(self, key):
        self.hits[key] = self.hits.get(key, 0) + 1

    def Steps(self):
        return [element.PathName() for element in self.path if element.kind == "step"]

    def Nodes(self):
        return [element.PathName() for element in self.path if element.kind == "node"]


class Script(object):
    """A compiled script, read and compiled once; each Instance is a fresh
    module, so that no global a run sets reaches the next."""

    def __init__(self, path, document=None):
        self.path = os.path.abspath(path)
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.document = document
        with open(self.path, "rb") as handle:
            source = handle.read()
        try:
            self.code = compile(source, self.path, "exec", 0, True)
        except SyntaxError as error:
            # Python names a line of the script; zemtest names the document's
            failure = ProbeError("cannot import %s: %s: %s"
                                 % (path, type(error).__name__, OneLine(error)))
            failure.syntax = {"script": self.path, "line": error.lineno,
                              "type": type(error).__name__, "text": OneLine(error.msg)}
            raise failure
        except (ValueError, TypeError) as error:
            raise ProbeError("cannot import %s: %s: %s"
                             % (path, type(error).__name__, OneLine(error)))

    def Instance(self):
        module = types.ModuleType(str(self.name))
        module.__file__ = self.path
        try:
            exec(self.code, module.__dict__)
        except (Exception, SystemExit) as error:
            raise ProbeError("cannot import %s: %s: %s"
                             % (self.path, type(error).__name__, OneLine(error)))
        return module


class Session(object):
    """The instrumented instances of the scripts, ready to run one trade
    or component: the main script's module first."""

    def __init__(self, trade, component, record, entry, modules):
        self.trade = trade
        self.component = component
        self.record = record
        self.entry = entry
        self.modules = modules


class _Kept(object):
    """A session that Run runs again: the scripts' globals as imported and
    the names their calls are bound to without a stub."""

    def __init__(self, session, probe):
        self.session = session
        self.documents = [probe.main.document] + [package.document for package in probe.packages]
        self.modules = list(session.modules)
        # containers as copies, which a run cannot reach, to copy again
        self.imported = [dict((name, CopyOf(value)) for name, value in module.__dict__.items()
                              if name != "__builtins__")  # Python's own: never a copy
                         for module in self.modules]
        self.bound = {}   # (module index, call) -> what it held before a stub took it

    def Ready(self, specs, watch):
        """Puts the globals back, binds the run's stubs, and hands the
        session to the watch of the run."""
        record = self.session.record
        record.hits.clear()  # in place: the wrappers hold it
        record.watch = watch
        if watch is not None:
            watch.record = record
        for module, imported in zip(self.modules, self.imported):
            globals_ = module.__dict__
            for name in [name for name in globals_
                         if name not in imported and name != "__builtins__"]:
                del globals_[name]
            for name, value in imported.items():
                if globals_.get(name, _UNSET) is not value or isinstance(value, _CONTAINERS):
                    globals_[name] = CopyOf(value)
        for (index, call), value in self.bound.items():
            if value is _UNSET:
                self.modules[index].__dict__.pop(call, None)
            else:
                self.modules[index].__dict__[call] = value
        self.bound = {}
        for target, spec in specs.items():
            answer = spec if callable(spec) else Stub(spec).Calls(record)
            for index, (module, document) in enumerate(zip(self.modules, self._Documents())):
                call = document.targets.get(target) if document else _CallName(module, target)
                if call is None:
                    continue
                self.bound.setdefault((index, call), module.__dict__.get(call, _UNSET))
                module.__dict__[call] = _CallWrapper(record, call, target, answer)
        return self.session

    def _Documents(self):
        return self.documents[:len(self.modules)] if self.modules else []


_UNSET = object()


_CONTAINERS = (dict, list, set)


def CopyOf(value):
    """A copy that the runs after cannot change; what cannot be copied
    (a logger, a connection) is the process's and is shared."""
    if isinstance(value, _CONTAINERS):
        try:
            return copy.deepcopy(value)
        except Exception:  # what it holds cannot be copied: its own items still are
            return copy.copy(value)
    return value


class Stub(object):
    """What a case says a call answers: `answer` every time, `answers` one
    per call (past the end the last), `raise` an exception with that text;
    `set` puts keys into the response first. An item of `answers` that is
    {"raise": text} raises."""

    def __init__(self, spec):
        self.spec = spec

    def Calls(self, record):
        spec = self.spec
        answers = spec.get("answers")
        state = {"count": 0}

        def Answer(*args):
            index = state["count"]
            state["count"] += 1
            if "set" in spec:
                record.response.update(ToScript(spec["set"]))
            if "raise" in spec:
                raise Exception(ToScript(spec["raise"]))
            value = spec.get("answer")
            if answers:
                value = answers[min(index, len(answers) - 1)]
            if isinstance(value, dict) and list(value) == ["raise"]:
                raise Exception(ToScript(value["raise"]))
            return ToScript(value)
        return Answer


def _CallWrapper(record, name, target, original):
    def Call(*args):
        record.calls[target] = record.calls.get(target, 0) + 1
        try:
            value = original(*args)
        except BaseException:
            record.answers[name] = RAISED
            raise
        record.answers[name] = value
        return value
    Call.__name__ = getattr(original, "__name__", name)
    return Call


def _NodeWrapper(record, element, original, elementOf):
    # Runs for every node the trade runs: what it needs is looked up once.
    hits = record.hits
    key = element.key
    path = record.path if element.Top() is record.top else None
    frames = record.frames
    answers = record.answers
    call = element.call

    def Node(*args):
        watch = record.watch  # a session run again has a watch per run
        hits[key] = hits.get(key, 0) + 1
        if path is not None:
            path.append(element)
        if call:
            answers.pop(call, None)
        frame = frames[-1] if frames else None
        if watch is not None:
            watch.Enter(element, original)
        try:
            result = original(*args)
        except BaseException:
            if frame is not None:
                frame.raised = True
            raise
        finally:
            if watch is not None:
                watch.Leave(element, original)
        if frame is not None:
            frame.last = result
        target = elementOf.get(result) if type(result) is types.FunctionType else None
        if target is not None:
            jump = element.JumpTaken(answers.get(call, NOTHING), target)
            if jump is not None:
                hits[jump] = hits.get(jump, 0) + 1
        return result
    return Node


def _StepWrapper(record, element, original):
    hits = record.hits
    path = record.path if element.Top() is record.top else None

    def Step(*args):
        hits[element.key] = hits.get(element.key, 0) + 1
        if path is not None:
            path.append(element)
        if element.call:
            record.answers.pop(element.call, None)
        until = record.until
        if until is not None and until[0] == element.key:
            until[1] -= 1
            if until[1] == 0:
                raise Stop()  # where the case ends: its rest is another case's
        frame = _Frame()
        record.frames.append(frame)
        if record.watch is not None:
            ahead = record.watch.Enter(element, original, args)
            if ahead is not None:  # the watch put back the state of a later step: go there
                record.frames.pop()
                return ahead
        try:
            result = original(*args)
        finally:
            record.frames.pop()
            if record.watch is not None:
                record.watch.Leave(element, original)
        branch = _Branch(element, frame, record.answers.get(element.call, NOTHING))
        for jump, _, jumpKey in element.jumps:
            if branch is not None and jump["kind"] in (branch, "end"):
                hits[jumpKey] = hits.get(jumpKey, 0) + 1
        return result
    return Step


def _Branch(step, frame, answer):
    """"true" or "false" as the step's function tests how it ended; None
    when it ended by an exception."""
    if step.call:
        if answer is NOTHING or answer is RAISED:
            return None
        return "true" if answer is True else "false"
    if frame.raised or frame.last is NOTHING:
        return None
    return "true" if frame.last is True else "false"


def _ComponentWrapper(record, element, original):
    def Component(*args):
        record.Hit(element.key)
        record.frames.append(_Frame())
        try:
            return original(*args)
        finally:
            record.frames.pop()
    return Component


class Probe(object):
    """A script (and the packages compiled for it) ready to run cases.

    script: the compiled script's path; document: its Document or None;
    packages: (script path, Document or None) of package scripts that run
    as on a fresh instance every run, as the script does; path: folders searched for
    the other modules the scripts import."""

    def __init__(self, script, document=None, packages=(), path=()):
        os.environ.setdefault("ZEMLOG_LEVEL", "off")
        sys.dont_write_bytecode = True
        SetUpPath(script, path)
        self.main = Script(script, document)
        self.packages = [Script(package, model) for package, model in packages]
        self.documents = [s.document for s in [self.main] + self.packages if s.document]
        self.absent = set()      # imported names their module lacks
        self.undefined = None    # names the script calls and does not define
        self.kept = {}           # (trade, component, trace, counted) -> its _Kept session

    def Targets(self):
        """Every target the scripts call, as the documents write them."""
        targets = {}
        for document in self.documents:
            targets.update(document.targets)
        return targets

    def StandIns(self):
        """Puts a stand-in for each module that a target names and that
        cannot be imported, so that the scripts import: a stub may answer
        for it, and a call nothing answers fails in the node. A name that
        a module found on the path lacks fails there too; Absent lists it."""
        own = set(package.name for package in self.packages)
        standIns = set()
        for document in self.documents:
            for element in document.elements:
                origin = element.data.get("import")
                if not origin or origin["module"] in own:
                    continue
                try:
                    __import__(origin["module"])
                except ImportError:
                    # a call of it then fails as the call of a missing
                    # function would, unless a stub answers it
                    sys.modules[origin["module"]] = types.ModuleType(str(origin["module"]))
                    standIns.add(origin["module"])
                module = sys.modules.get(origin["module"])
                if module is None:
                    continue
                if not hasattr(module, origin["name"]):
                    setattr(module, origin["name"], _Missing(origin["module"], origin["name"],
                                                             origin["module"] not in standIns))
                if getattr(getattr(module, origin["name"]), "absent", False):
                    self.absent.add(element.call)

    def Absent(self):
        """The names the main script calls that nothing defines: a function
        that its module, found on the path, lacks (known once StandIns
        ran), an inline function the script does not hold. A module found
        nowhere is not among them: it may exist only where the script is
        deployed."""
        if self.undefined is None:
            module = self.main.Instance()
            document = self.main.document
            elements = document.elements if document is not None else []
            self.undefined = set(element.call for element in elements
                                 if element.call and not element.data.get("import")
                                 and not callable(module.__dict__.get(element.call)))
        return self.absent | self.undefined

    def Run(self, trade=None, component=None, request=None, response=None, send=None,
            receive=None, stubs=None, trace=True, watch=None, counted=(), start=None,
            until=None):
        """Runs the trade (or component) once as on fresh instances of the
        scripts; returns its Record. Raises ProbeError when it cannot run.
        `counted`: targets whose calls a script without a model counts;
        `start`, `until`: see Call. The instances are made and instrumented
        once per trade: each run puts their globals back as imported and
        binds its own stubs, so that a run costs what it runs, not the
        size of the script."""
        key = (trade, component, trace, tuple(sorted(counted)))
        kept = self.kept.get(key)
        if kept is None:
            session = self.Prepare(trade, component, {}, trace, None, counted)
            kept = self.kept[key] = _Kept(session, self)
        session = kept.Ready(stubs or {}, watch)
        return self.Call(session, request, response, send, receive, start, until)

    def Prepare(self, trade=None, component=None, stubs=None, trace=True, watch=None,
                counted=()):
        """Fresh instances of the scripts, instrumented for one record, to
        run the trade (or component) once or, by an explorer that puts
        their state back between runs, many times."""
        document = self.main.document
        top = document.Owner("trade" if trade else "component", trade or component) if document else None
        record = Record(top)
        record.watch = watch
        if watch is not None:
            watch.record = record
        # one answerer per target, so that `answers` count the calls of the
        # run wherever they come from
        stubs = dict((target, spec if callable(spec) else Stub(spec).Calls(record))
                     for target, spec in (stubs or {}).items())
        modules = []
        for package in self.packages:
            module = package.Instance()
            self._Instrument(module, package.document, record, stubs, trace)
            sys.modules[package.name] = module
            modules.append(module)
        module = self.main.Instance()
        self._Instrument(module, document, record, stubs, trace, counted)
        name = top.function if top is not None else EntryName(trade, component)
        entry = getattr(module, name, None)
        if not callable(entry):
            raise ProbeError("%s %s not found in %s (no function %s)"
                             % ("trade" if trade else "component", trade or component,
                                self.main.path, name))
        return Session(trade, component, record, entry, [module] + modules)

    def Call(self, session, request=None, response=None, send=None, receive=None, start=None,
             until=None):
        """Runs the prepared trade (or component) once; returns its Record,
        which is the session's: another call starts it afresh.

        start: {"step": Id, "globals": {name: value}, "functions": {name:
        function}}: the trade starts at that step as the entry would go on
        there, the four dicts as given and the script's globals set so
        (those of `functions` to the script's function of that name);
        until: {"step": Id, "visit": n}: the run stops as the trade enters
        that step the n-th time."""
        record = session.record
        record.Reset()
        record.response = response if response is not None else {}
        record.until = self._Until(record, until)
        if record.top is not None:
            record.Hit(record.top.key)
        request = request if request is not None else {}
        try:
            if session.trade and start is not None:
                record.send = send if send is not None else {}
                record.receive = receive if receive is not None else {}
                record.result = self._From(session, start, request, record)
            elif session.trade:
                FillRequest(request, session.trade)
                record.result = session.entry(request, record.response)
            else:
                record.send = send if send is not None else {}
                record.receive = receive if receive is not None else {}
                record.result = session.entry(request, record.response, record.send, record.receive)
        except (Exception, SystemExit) as error:  # a script that exits escapes the entry too
            record.exception = "%s: %s" % (type(error).__name__, OneLine(FromScript(str(error))))
            record.traceback = self._Traceback(sys.exc_info()[2])
        except Stop:
            record.stopped = True
        record.outcome = [FromScript(value) for value in
                          (lambda error: [error[key] for key in ("__RST__", "__ECD__", "__MSG__")])(
                              GlobalError(session.modules[0]))]
        return record

    def _Step(self, record, step):
        for element in self.main.document.elements if self.main.document else []:
            if element.kind == "step" and element.owner is record.top and element.data["step"] == step:
                return element
        raise ProbeError("%s has no step %s" % (record.top.label if record.top else "the script", step))

    def _Until(self, record, until):
        if until is None:
            return None
        return [self._Step(record, until["step"]).key, until["visit"]]

    def _From(self, session, start, request, record):
        """Goes on from the start's step as the trade's entry goes on from
        its first: each step hands the next, then the reply is checked."""
        module = session.modules[0]
        for name, value in start.get("globals", {}).items():
            module.__dict__[name] = ToScript(value)
        for name, function in start.get("functions", {}).items():
            module.__dict__[name] = module.__dict__.get(function)
        method = module.__dict__.get(self._Step(record, start["step"]).function)
        while type(method) is types.FunctionType:
            method = method(request, record.response, record.send, record.receive)
        module.ZEMC_Builtin_CheckResponse(request, record.response)
        return True

    def _Instrument(self, module, document, record, stubs, trace, counted=()):
        names = {}
        if document is not None:
            names = dict((call, target) for target, call in document.targets.items())
        else:
            names = dict((_CallName(module, target), target) for target in counted)
        for target, answer in stubs.items():
            call = document.targets.get(target) if document else None
            if call is None and document is None:
                call = _CallName(module, target)
            if call is not None:
                names[call] = target
                setattr(module, call, _CallWrapper(record, call, target, answer))
        for call, target in names.items():
            original = module.__dict__.get(call)
            if target not in stubs and callable(original):
                setattr(module, call, _CallWrapper(record, call, target, original))
        if not trace or document is None:
            return
        elementOf = {}
        wrapped = []
        for function, element in document.functions.items():
            original = module.__dict__.get(function)
            if not callable(original):
                continue
            if element.kind == "node":
                wrapper = _NodeWrapper(record, element, original, elementOf)
            elif element.kind == "step":
                wrapper = _StepWrapper(record, element, original)
            elif element.kind == "component":
                wrapper = _ComponentWrapper(record, element, original)
            else:
                continue
            wrapper.__name__ = original.__name__
            elementOf[wrapper] = element
            wrapped.append((function, wrapper))
        for function, wrapper in wrapped:
            setattr(module, function, wrapper)

    def _Traceback(self, tb):
        """The traceback's lines; a line of a generated script is shown as
        the element whose function it is in."""
        lines = []
        for filename, line, function, text in traceback.extract_tb(tb):
            if os.path.abspath(filename).startswith(os.path.splitext(os.path.abspath(__file__))[0]):
                continue  # a wrapper of this module
            element = None
            for script in [self.main] + self.packages:
                if script.document is not None and os.path.abspath(filename) == script.path:
                    element = (script.document.functions.get(function)
                               or script.document.ElementAt(line))
            where = "%s line %s in %s" % (os.path.basename(filename), line, function)
            if element is not None:
                where = "%s: %s (%s)" % (element.Where(line) + (where,))
            lines.append(where)
        return lines


def _CallName(module, target):
    """Without a model: the name a script binds a target to."""
    if "." in target:
        return target.replace(".", "_", 1)
    if callable(module.__dict__.get(InlineName(target))):
        return InlineName(target)
    return target


def _Missing(module, name, found):
    """Stands in for a name the module lacks; `found`: the module is on
    the path, not a stand-in."""
    text = ("module %s has no %s" % (module, name) if found
            else "no module %s on the path and no stub for %s" % (module, name))

    def Missing(*args):
        raise ImportError(text)
    Missing.absent = found
    return Missing
