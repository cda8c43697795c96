# -*- coding: utf-8 -*-
"""Tests of compiled trades and components, with stubs for what they call,
exact expectations and flow coverage (Python 2.7 and 3). See zemtest(1).

    zemtest [-k PATTERN] [--junit-xml FILE] [--coverage FILE]
            [--fail-under PCT] [--no-coverage] [--python 3|both] [-q|-v] CASEFILE...
    zemtest --combine OUT IN... [--fail-under PCT]
    zemtest --explore DOCUMENT [--trade NAME]... [--component NAME]...
            [--real TARGET]... [--request JSON] [--max-paths N]
            [--max-visits N] [--path DIR]... [--record CASEFILE]
            [--coverage FILE] [--junit-xml FILE] [--python 3]

Each case file runs in one interpreter of its own: Python 2.7, or Python 3
for scripts compiled with -p3 ($ZEMC_PYTHON overrides). With --python both
its -p3 script runs under each of them, and the runs are compared case by
case. zemc and zemflow
are looked for in $ZEMC_BINARY and $ZEMFLOW_BINARY, beside the launcher,
then on PATH.

Exit status: 0 every case passed (explored: no path is faulty), 1 a case
failed or coverage is below --fail-under (explored: a path is faulty), 2
a bad command line, a case file that cannot be used or one that could not
run.
"""

import json
import json.scanner
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

RUNTIME_DIR = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, RUNTIME_DIR)

from zemkit import (FindPython, FindVersion, FromScript, IsPython3Script, OneLine,  # noqa: E402
                    PYTHON3, PythonWanted, TEXT, ToScript)

EXIT_PASSED = 0
EXIT_FAILED = 1
EXIT_BAD = 2

COVERAGE_FORMAT = "zemtest-coverage"
COVERAGE_VERSION = 1

FILE_KEYS = ("document", "script", "options", "path", "packages", "cases")
CASE_KEYS = ("name", "trade", "component", "request", "response", "send", "receive",
             "stubs", "expect")
STUB_KEYS = ("answer", "answers", "raise", "set")
EXPECT_KEYS = ("result", "response", "outcome", "steps", "nodes", "calls", "raises")


class BadInput(Exception):
    """One line naming the file, the case and what is wrong."""


def Say(text):
    """Writes a line of text to standard output as UTF-8."""
    if not isinstance(text, TEXT):
        text = text.decode("utf-8", "replace")
    data = (text + u"\n").encode("utf-8")
    if PYTHON3:
        sys.stdout.flush()
        sys.stdout.buffer.write(data)
        sys.stdout.flush()
    else:
        sys.stdout.write(data)


def Shown(value):
    return json.dumps(value, ensure_ascii=False, sort_keys=True)


# ---- the case file ----

def _Object(value, what, where):
    if not isinstance(value, dict):
        raise BadInput("%s: %s must be a JSON object" % (where, what))
    return value


def _Known(value, keys, what, where):
    for key in value:
        if key not in keys:
            raise BadInput("%s: %s has no key \"%s\" (known: %s)"
                           % (where, what, key, ", ".join(keys)))


def _Texts(value, what, where):
    if not isinstance(value, list) or not all(isinstance(item, TEXT) for item in value):
        raise BadInput("%s: %s must be a list of texts" % (where, what))
    return value


def _CheckStub(target, spec, where):
    _Object(spec, "the stub for %s" % target, where)
    _Known(spec, STUB_KEYS, "the stub for %s" % target, where)
    if "answer" not in spec and "answers" not in spec and "raise" not in spec and "set" not in spec:
        raise BadInput("%s: the stub for %s gives no answer, answers, raise or set" % (where, target))
    if "answers" in spec and (not isinstance(spec["answers"], list) or not spec["answers"]):
        raise BadInput("%s: answers of the stub for %s must be a list of at least one answer"
                       % (where, target))
    if "set" in spec:
        _Object(spec["set"], "set of the stub for %s" % target, where)


def _CheckExpect(expect, where):
    _Object(expect, "expect", where)
    _Known(expect, EXPECT_KEYS, "expect", where)
    if "response" in expect:
        _Object(expect["response"], "expect.response", where)
    if "outcome" in expect and (not isinstance(expect["outcome"], list)
                                or len(expect["outcome"]) != 3):
        raise BadInput("%s: expect.outcome must be [__RST__, __ECD__, __MSG__]" % where)
    for key in ("steps", "nodes"):
        if key in expect and not isinstance(expect[key], list):
            raise BadInput("%s: expect.%s must be a list" % (where, key))
    if "calls" in expect:
        calls = _Object(expect["calls"], "expect.calls", where)
        for target, count in calls.items():
            if not isinstance(count, int) or isinstance(count, bool):
                raise BadInput("%s: expect.calls of %s must be a number" % (where, target))
    if "raises" in expect and not isinstance(expect["raises"], TEXT):
        raise BadInput("%s: expect.raises must be a text" % where)


def CheckCase(case, index, name):
    """The case's own form; what it names is checked against the model."""
    where = "%s: case %d" % (name, index + 1)
    _Object(case, "a case", where)
    if not isinstance(case.get("name"), TEXT) or not case.get("name"):
        raise BadInput("%s: a case needs a \"name\"" % where)
    where = "%s: case \"%s\"" % (name, case["name"])
    _Known(case, CASE_KEYS, "the case", where)
    if ("trade" in case) == ("component" in case):
        raise BadInput("%s: name either a trade or a component" % where)
    if not isinstance(case.get("trade", case.get("component")), TEXT):
        raise BadInput("%s: the trade or component must be a text" % where)
    for key in ("request", "response", "send", "receive"):
        if key in case:
            _Object(case[key], key, where)
    if "trade" in case and ("send" in case or "receive" in case):
        raise BadInput("%s: send and receive are a component's only" % where)
    for target, spec in _Object(case.get("stubs", {}), "stubs", where).items():
        _CheckStub(target, spec, where)
    _CheckExpect(case.get("expect", {}), where)


def _JsonError(text, error):
    """The error with its line: Python 2's C scanner leaves the line out of
    some, which its Python scanner names."""
    if "line" in str(error):
        return OneLine(error)
    decoder = json.JSONDecoder()
    decoder.scan_once = json.scanner.py_make_scanner(decoder)
    try:
        decoder.decode(text)
    except ValueError as again:
        return OneLine(again)
    return OneLine(error)


def LoadCaseFile(path):
    name = path
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except (IOError, OSError) as error:
        raise BadInput("%s: cannot read: %s" % (name, getattr(error, "strerror", error)))
    try:
        cases = json.loads(data.decode("utf-8"))
    except UnicodeDecodeError:
        raise BadInput("%s: not UTF-8 text" % name)
    except ValueError as error:
        raise BadInput("%s: not JSON: %s" % (name, _JsonError(data.decode("utf-8"), error)))
    _Object(cases, "the case file", name)
    _Known(cases, FILE_KEYS, "the case file", name)
    if ("document" in cases) == ("script" in cases):
        raise BadInput("%s: give either a document or a script" % name)
    if not isinstance(cases.get("document", cases.get("script")), TEXT):
        raise BadInput("%s: the document or script must be a path" % name)
    for key in ("options", "path", "packages"):
        _Texts(cases.get(key, []), key, name)
    _CheckOptions(cases.get("options", []), name)
    if not isinstance(cases.get("cases"), list) or not cases["cases"]:
        raise BadInput("%s: \"cases\" must be a list of at least one case" % name)
    seen = set()
    for index, case in enumerate(cases["cases"]):
        CheckCase(case, index, name)
        if case["name"] in seen:
            raise BadInput("%s: case \"%s\" is there twice" % (name, case["name"]))
        seen.add(case["name"])
    return cases


def _CheckOptions(options, name):
    words = list(options)
    while words:
        word = words.pop(0)
        if word in ("-vt", "-p3"):
            continue
        if word == "-w" and words:
            words.pop(0)
            continue
        if word.startswith("-w") and len(word) > 2:
            continue
        raise BadInput("%s: options take -vt, -p3 and -w WORDS, not %s" % (name, word))


# ---- the programs ----

def Program(name, variable):
    if os.environ.get(variable):
        return os.environ[variable]
    for directory in (os.environ.get("ZEMTEST_BINDIR"),
                      os.path.join(RUNTIME_DIR, "..", "..", "..", "bin")):
        if directory and os.path.isfile(os.path.join(directory, name)):
            return os.path.join(directory, name)
    return name


def Execute(command):
    try:
        child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except OSError as error:
        return 127, b"", ("cannot run %s: %s" % (command[0], error.strerror)).encode("utf-8")
    out, err = child.communicate()
    return child.returncode, out, err


def ModelOf(document, options, where):
    command = [Program("zemflow", "ZEMFLOW_BINARY"), document, "--format", "json", "-o", "-"]
    if "-vt" in options:
        command.append("-vt")
    status, out, err = Execute(command)
    if status != 0:
        raise BadInput("%s: %s cannot be read: %s"
                       % (where, document, OneLine(err.decode("gbk", "replace"))))
    return json.loads(out.decode("utf-8"))


def Compile(document, kind, options, script, where):
    command = [Program("zemc", "ZEMC_BINARY"), "-m2" if kind == "project" else "-m3",
               "-s", document, "-d", script] + list(options)
    status, out, err = Execute(command)
    lines = out.decode("gbk", "replace").splitlines()
    if status != 0 or not lines or lines[-1] != "ZEMC:OK!":
        shown = [line for line in lines if not line.startswith("ZEMC:")] or lines[-1:]
        raise BadInput("%s: %s does not compile: %s"
                       % (where, document, " | ".join(shown) or OneLine(err.decode("utf-8", "replace"))))


class CaseFile(object):
    """A case file made ready to run: its scripts compiled, their models
    read, what the cases name checked against them."""

    def __init__(self, path, work, extra=(), data=None):
        self.path = path
        self.name = path
        self.data = LoadCaseFile(path) if data is None else data
        here = os.path.dirname(os.path.abspath(path))
        self.options = self.data.get("options", []) + [option for option in extra
                                                       if option not in self.data.get("options", [])]
        self.paths = [os.path.join(here, folder) for folder in self.data.get("path", [])]
        self.models = []   # (shown path, model)
        self.sources = []  # (script, document) of each model
        self.packages = []
        folder = os.path.join(work, str(len(os.listdir(work))))
        os.makedirs(os.path.join(folder, "packages"))
        for document in self.data.get("packages", []):
            self.packages.append(self._Prepare(os.path.join(here, document), document,
                                               os.path.join(folder, "packages"), "package"))
        if self.packages:
            self.paths.insert(0, os.path.join(folder, "packages"))
        if "document" in self.data:
            self.script, _ = self._Prepare(os.path.join(here, self.data["document"]),
                                           self.data["document"], folder, None)
            self.model = self.models[-1]
        else:
            self.script = os.path.join(here, self.data["script"])
            if not os.path.isfile(self.script):
                raise BadInput("%s: no script %s" % (self.name, self.data["script"]))
            self.model = None
        self.python3 = ("-p3" in self.options if "document" in self.data
                        else IsPython3Script(self.script))
        self._CheckNames()

    def _Prepare(self, document, shown, folder, kind):
        if not os.path.isfile(document):
            raise BadInput("%s: no document %s" % (self.name, shown))
        model = ModelOf(document, self.options, self.name)
        if kind and model.get("kind") != kind:
            raise BadInput("%s: %s is not a Package document" % (self.name, shown))
        script = os.path.join(folder, os.path.splitext(os.path.basename(document))[0] + ".py")
        Compile(document, model.get("kind"), self.options, script, self.name)
        self.models.append((shown, model))
        self.sources.append((script, document))
        return script, (shown, model)

    def _CheckNames(self):
        if self.model is None:
            return
        model = self.model[1]
        trades = set(trade["name"] for trade in model.get("trades", []))
        components = set(component["name"] for component in model.get("components", []))
        targets = set()
        for _, each in self.models:
            targets.update(_TargetsOf(each))
        for case in self.data["cases"]:
            where = "%s: case \"%s\"" % (self.name, case["name"])
            if "trade" in case and case["trade"] not in trades:
                raise BadInput("%s: %s has no trade %s" % (where, self.model[0], case["trade"]))
            if "component" in case and case["component"] not in components:
                raise BadInput("%s: %s has no component %s"
                               % (where, self.model[0], case["component"]))
            for target in case.get("stubs", {}):
                if target not in targets:
                    raise BadInput("%s: a stub for %s, which the script never calls (it calls %s)"
                                   % (where, target, ", ".join(sorted(targets)) or "nothing"))

    def Cases(self, pattern):
        return [case for case in self.data["cases"] if pattern is None or pattern in case["name"]]


def _TargetsOf(model):
    targets = set()
    for owner in model.get("trades", []) + model.get("components", []):
        steps = owner.get("steps", [owner])
        for step in steps:
            if step.get("component") and step.get("call"):
                targets.add(step["component"])
            for node in step.get("nodes", []):
                if node.get("call") and node.get("target"):
                    target = node["target"]
                    if node.get("type") == 5:
                        target = target.split(".")[-1]
                    targets.add(target)
    return targets


# ---- the worker: one interpreter runs a whole case file ----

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
    output = {"cases": [], "hits": {}, "error": None}
    try:
        probe = Probe(job["script"], main, packages, job["path"])
        probe.StandIns()
    except ProbeError as error:
        output["error"] = "%s" % error
        output["syntax"] = error.syntax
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
            output["error"] = "%s" % error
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
        output["cases"].append(result)
        for key, count in record.hits.items():
            output["hits"][key] = output["hits"].get(key, 0) + count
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
        output = {"cases": [], "hits": {}, "error": "%s: %s" % (type(error).__name__, OneLine(error))}
    data = json.dumps(output, ensure_ascii=True)
    sys.stdout.write(data)
    sys.stdout.flush()
    return 0


def RunExploreWorker(job):
    """Explores the trades and components the job names."""
    from zemexplore import Explore
    from zemprobe import Probe, ProbeError
    documents = _Documents(job)
    settings = job["explore"]
    output = {"paths": [], "hits": {}, "budget": False, "error": None}
    try:
        probe = Probe(job["script"], documents[-1], [], job["path"])
        probe.StandIns()
        left = settings["maxPaths"]
        for kind, name in settings["owners"]:
            request = settings["requests"].get(name, {})
            paths, exhausted = Explore(probe, kind, name, request, settings["real"], left,
                                       settings["maxVisits"], output["hits"],
                                       settings.get("record", True))
            output["paths"].extend(paths)
            left -= len(paths)
            if exhausted:
                output["budget"] = True
                break
        absent = probe.Absent()
        output["absent"] = sorted(target for target, call in documents[-1].targets.items()
                                  if call in absent)
    except ProbeError as error:
        output["error"] = "%s" % error
        output["syntax"] = error.syntax
    return output


def RunFile(caseFile, pattern, work, trace, explore=None, python3=None):
    """Runs the file's chosen cases in an interpreter of its own: the one
    for its script, or (python3 True or False) Python 3 or 2.7 whatever
    $ZEMC_PYTHON says, their runs then recorded to be compared."""
    wanted = caseFile.python3 if python3 is None else python3
    python = FindPython(wanted) if python3 is None else FindVersion(python3)
    if python is None:
        return {"cases": [], "hits": {}, "error": PythonWanted(wanted)}
    cases = caseFile.Cases(pattern)
    if not cases:
        return {"cases": [], "hits": {}, "error": None}
    job = {"script": caseFile.script, "document": caseFile.model is not None,
           "models": caseFile.models, "packages": [script for script, _ in caseFile.packages],
           "path": caseFile.paths, "cases": cases, "trace": trace, "compare": python3 is not None}
    if explore is not None:
        job["explore"] = explore
    jobPath = os.path.join(work, "job-%d.json" % len(os.listdir(work)))
    with open(jobPath, "wb") as handle:
        handle.write(json.dumps(job).encode("utf-8"))
    status, out, err = Execute([python, os.path.abspath(__file__), "--worker", jobPath])
    try:
        return _Located(caseFile, json.loads(out.decode("utf-8")))
    except ValueError:
        text = err.decode("utf-8", "replace").strip().splitlines()
        return {"cases": [], "hits": {},
                "error": "the run under %s stopped: %s" % (python, text[-1] if text else status)}


def _Located(caseFile, output):
    """A script Python could not read is named at the line of the document
    the failing line comes from."""
    syntax = output.get("syntax")
    if not syntax:
        return output
    from zemorigin import ScriptPlace
    for (script, document), (shown, model) in zip(caseFile.sources, caseFile.models):
        if os.path.abspath(script) != syntax["script"]:
            continue
        place = ScriptPlace(script, syntax["line"], document, shown, model)
        if place is not None:
            output["error"] = "%s: %s: %s (%s does not import)" % (
                place, syntax["type"], syntax["text"], os.path.basename(script))
    return output


# ---- both interpreters compared ----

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
    hits = {}
    for output in outputs:
        for key, count in output["hits"].items():
            hits[key] = hits.get(key, 0) + count
    errors = ["under Python %s: %s" % (name, output["error"])
              for (name, _), output in zip(INTERPRETERS, outputs) if output["error"]]
    if len(errors) == 2 and outputs[0]["error"] == outputs[1]["error"]:
        errors = ["under Python 2.7 and 3: %s" % outputs[0]["error"]]
    if errors:
        return {"cases": [], "hits": hits, "error": "; ".join(errors)}
    others = dict((case["name"], case) for case in outputs[1]["cases"])
    cases = []
    for case in outputs[0]["cases"]:
        other = others[case["name"]]
        comparison = CompareRuns(case["record"], other["record"])
        cases.append({"name": case["name"], "time": case["time"] + other["time"],
                      "comparison": comparison,
                      "differences": comparison + _OwnDifferences(case["differences"],
                                                                  other["differences"]),
                      "path": case["path"], "traceback": case["traceback"] or other["traceback"]})
    return {"cases": cases, "hits": hits, "error": None}


def RunBoth(caseFile, pattern, work):
    """The file's cases under Python 2.7 and under Python 3, compared."""
    return MergeRuns([RunFile(caseFile, pattern, work, True, python3=python3)
                      for _, python3 in INTERPRETERS])


# ---- coverage ----

def Coverage(models, hits):
    """The coverage of each trade and component of the documents: their
    elements and jumps with hit counts and places."""
    documents = []
    seen = {}
    first = []  # the index of the first model of the same document
    for index, (shown, model) in enumerate(models):
        first.append(seen.setdefault((shown, model.get("kind"), model.get("name")), index))
    counts = {}
    for key, count in hits.items():
        index, _, element = key.partition(":")
        key = "%d:%s" % (first[int(index)], element)
        counts[key] = counts.get(key, 0) + count
    hits = counts
    for index, (shown, model) in enumerate(models):
        if first[index] != index:
            continue
        document = {"document": shown, "kind": model.get("kind"), "name": model.get("name"),
                    "trades": [], "components": []}
        for kind in ("trades", "components"):
            for owner in model.get(kind, []):
                document[kind].append(_OwnerCoverage(owner, kind, index, shown, hits))
        documents.append(document)
    return {"format": COVERAGE_FORMAT, "version": COVERAGE_VERSION, "documents": documents}


def _Count(hits, index, element):
    return hits.get("%s:%s" % (index, element["id"]), 0)


def _OwnerCoverage(owner, kind, index, shown, hits):
    label = "%s(%s)" % ("Trade" if kind == "trades" else "Component", owner["name"])
    result = {"id": owner["id"], "name": owner["name"], "label": label,
              "line": owner.get("line"), "column": owner.get("column"),
              "hits": _Count(hits, index, owner)}
    steps = owner.get("steps") if kind == "trades" else None
    if steps is None:
        result["nodes"] = _NodesCoverage(owner.get("nodes", []), label, index, hits)
    else:
        result["steps"] = []
        for step in steps:
            stepLabel = "%s.Step[%s]" % (label, step["step"])
            result["steps"].append({
                "id": step["id"], "step": step["step"], "label": stepLabel,
                "line": step.get("line"), "column": step.get("column"),
                "hits": _Count(hits, index, step),
                "jumps": _JumpsCoverage(step.get("jumps", []), index, hits),
                "nodes": _NodesCoverage(step.get("nodes", []), stepLabel, index, hits)})
    Summarise(result)
    return result


def _NodesCoverage(nodes, label, index, hits):
    return [{"id": node["id"], "node": node["node"], "label": "%s.Node[%s]" % (label, node["node"]),
             "line": node.get("line"), "column": node.get("column"),
             "hits": _Count(hits, index, node),
             "jumps": _JumpsCoverage(node.get("jumps", []), index, hits)}
            for node in nodes if node.get("function")]  # a placeholder never runs


def _JumpsCoverage(jumps, index, hits):
    result = []
    for jump in jumps:
        item = {"id": jump["id"], "kind": jump["kind"], "to": jump["to"],
                "hits": _Count(hits, index, jump)}
        for key in ("codes", "node", "step", "end", "missing"):
            if key in jump:
                item[key] = jump[key]
        result.append(item)
    return result


def _NodesOf(owner):
    for step in owner.get("steps", [owner]):
        for node in step.get("nodes", []):
            yield step, node


def _JumpsOf(owner):
    """Every jump of the trade or component with the element it leaves."""
    for step in owner.get("steps", []):
        for jump in step["jumps"]:
            yield step, jump
    for _, node in _NodesOf(owner):
        for jump in node["jumps"]:
            yield node, jump


def Summarise(owner):
    """[reached, all] of its steps, nodes and jumps."""
    steps = owner.get("steps", [])
    nodes = [node for _, node in _NodesOf(owner)]
    jumps = [jump for _, jump in _JumpsOf(owner)]
    owner["summary"] = {
        "steps": [len([s for s in steps if s["hits"]]), len(steps)],
        "nodes": [len([n for n in nodes if n["hits"]]), len(nodes)],
        "jumps": [len([j for j in jumps if j["hits"]]), len(jumps)]}


def _Percent(pair):
    return 100.0 * pair[0] / pair[1] if pair[1] else 100.0


def Totals(coverage):
    total = {"steps": [0, 0], "nodes": [0, 0], "jumps": [0, 0]}
    for document in coverage["documents"]:
        for owner in document["trades"] + document["components"]:
            for key in total:
                total[key][0] += owner["summary"][key][0]
                total[key][1] += owner["summary"][key][1]
    return total


def JumpText(source, jump):
    kind = jump["kind"]
    if kind == "jump":
        where = "Node[%s]" % jump["node"] if not jump.get("missing") else "missing node %s" % jump["node"]
        return "%s RET%s -> %s" % (source["label"], ",".join(str(c) for c in jump["codes"]), where)
    if kind == "handler":
        return "%s handler -> Node[%s]" % (source["label"], jump["node"])
    if kind == "end":
        return "%s -> end" % source["label"]
    target = "end" if jump.get("end") else "Step[%s]" % jump["step"]
    return "%s %s -> %s" % (source["label"], "True" if kind == "true" else "False", target)


def Report(coverage):
    """The terminal table, then the jumps never taken with their places."""
    rows = []
    for document in coverage["documents"]:
        for owner in document["trades"] + document["components"]:
            rows.append(("%s %s" % (document["document"], owner["label"]), owner["summary"]))
    rows.append(("TOTAL", Totals(coverage)))
    width = max(len(name) for name, _ in rows)

    def Cell(pair):
        return "%7s" % ("%d/%d" % tuple(pair))
    Say("%-*s %7s %7s %7s %6s" % (width, "Coverage", "Steps", "Nodes", "Jumps", "Cover"))
    for name, summary in rows:
        Say("%-*s %s %s %s %5.1f%%" % (width, name, Cell(summary["steps"]), Cell(summary["nodes"]),
                                       Cell(summary["jumps"]), _Percent(summary["jumps"])))
    missed = []
    for document in coverage["documents"]:
        for owner in document["trades"] + document["components"]:
            owner["label"] = owner.get("label")
            for source, jump in _LabelledJumps(owner):
                if not jump["hits"]:
                    missed.append("%s:%s:%s: %s" % (document["document"], source["line"],
                                                    source["column"], JumpText(source, jump)))
    if missed:
        Say("Jumps never taken:")
        for line in missed:
            Say("  " + line)


def _LabelledJumps(owner):
    for step in owner.get("steps", []):
        for jump in step["jumps"]:
            yield step, jump
        for node in step["nodes"]:
            for jump in node["jumps"]:
                yield node, jump
    for node in owner.get("nodes", []):
        for jump in node["jumps"]:
            yield node, jump


def Combine(files):
    """The coverage of several runs added up, by document and element id."""
    combined = None
    for path in files:
        try:
            with open(path, "rb") as handle:
                coverage = json.loads(handle.read().decode("utf-8"))
        except (IOError, OSError, ValueError, UnicodeDecodeError) as error:
            raise BadInput("%s: cannot be read as coverage: %s" % (path, OneLine(error)))
        if not isinstance(coverage, dict) or coverage.get("format") != COVERAGE_FORMAT:
            raise BadInput("%s: not a zemtest coverage file" % path)
        if coverage.get("version") != COVERAGE_VERSION:
            raise BadInput("%s: coverage version %s, this zemtest reads %d"
                           % (path, coverage.get("version"), COVERAGE_VERSION))
        if combined is None:
            combined = coverage
            continue
        for document in coverage["documents"]:
            _AddDocument(combined, document)
    for document in combined["documents"]:
        for owner in document["trades"] + document["components"]:
            Summarise(owner)
    return combined


def _AddDocument(combined, document):
    key = (document["document"], document["kind"], document["name"])
    for other in combined["documents"]:
        if (other["document"], other["kind"], other["name"]) == key:
            counts = dict(_Hits(document))
            _AddHits(other, counts)
            return
    combined["documents"].append(document)


def _Hits(tree):
    if isinstance(tree, dict):
        if "id" in tree and "hits" in tree:
            yield tree["id"], tree["hits"]
        for value in tree.values():
            for pair in _Hits(value):
                yield pair
    elif isinstance(tree, list):
        for item in tree:
            for pair in _Hits(item):
                yield pair


def _AddHits(tree, counts):
    if isinstance(tree, dict):
        if "id" in tree and "hits" in tree:
            tree["hits"] += counts.get(tree["id"], 0)
        for value in tree.values():
            _AddHits(value, counts)
    elif isinstance(tree, list):
        for item in tree:
            _AddHits(item, counts)


# ---- reports ----

def _Xml(text):
    text = u"%s" % text
    for plain, escaped in (("&", "&amp;"), ("<", "&lt;"), (">", "&gt;"), ('"', "&quot;")):
        text = text.replace(plain, escaped)
    return re.sub(u"[\x00-\x08\x0b\x0c\x0e-\x1f]", u"?", text)


def JunitXml(results):
    """JUnit XML as Jenkins and GitLab read it: a testsuite per case file,
    a testcase per case."""
    lines = [u'<?xml version="1.0" encoding="UTF-8"?>']
    suites = []
    totals = [0, 0, 0]
    for name, output in results:
        cases = output["cases"]
        failures = len([case for case in cases if case["differences"]])
        errors = 1 if output["error"] else 0
        totals[0] += len(cases) + errors
        totals[1] += failures
        totals[2] += errors
        suite = [u'  <testsuite name="%s" tests="%d" failures="%d" errors="%d" time="%.3f">'
                 % (_Xml(name), len(cases) + errors, failures, errors,
                    sum(case["time"] for case in cases))]
        for case in cases:
            suite.append(u'    <testcase classname="%s" name="%s" time="%.3f">'
                         % (_Xml(name), _Xml(case["name"]), case["time"]))
            if case["differences"]:
                suite.append(u'      <failure message="%s" type="failure">%s</failure>'
                             % (_Xml(case["differences"][0]), _Xml("\n".join(Details(case)))))
            suite.append(u"    </testcase>")
        if errors:
            suite.append(u'    <testcase classname="%s" name="(case file)" time="0">' % _Xml(name))
            suite.append(u'      <error message="%s" type="error"/>' % _Xml(output["error"]))
            suite.append(u"    </testcase>")
        suite.append(u"  </testsuite>")
        suites.extend(suite)
    lines.append(u'<testsuites tests="%d" failures="%d" errors="%d">' % tuple(totals))
    lines.extend(suites)
    lines.append(u"</testsuites>")
    return u"\n".join(lines) + u"\n"


def Details(case):
    lines = list(case["differences"])
    if case["path"]:
        lines.append("path taken:")
        lines.extend("  %s %s" % (place, label) for label, place in case["path"])
    if case["traceback"]:
        lines.append("traceback:")
        lines.extend("  " + line for line in case["traceback"])
    return lines


# ---- exploration: every path of a trade, the explorer answering ----

def _Number(word, value, least):
    try:
        number = int(value)
    except ValueError:
        number = least - 1
    if number < least:
        raise BadInput("%s takes a whole number of at least %d, not %s" % (word, least, value))
    return number


def ParseExplore(argv):
    options = {"document": None, "trades": [], "components": [], "real": [], "paths": [],
               "request": {}, "maxPaths": 10000, "maxVisits": 3, "record": None,
               "coverage": None, "junit": None, "python": None}
    lists = {"--trade": "trades", "--component": "components", "--real": "real", "--path": "paths"}
    takes = {"--record": "record", "--coverage": "coverage", "--junit-xml": "junit",
             "--python": "python", "--max-paths": "maxPaths", "--max-visits": "maxVisits",
             "--request": "request"}
    words = [word for word in argv if word != "--explore"]
    while words:
        word = words.pop(0)
        name, equals, value = word.partition("=")
        if (name in takes or name in lists) and equals:
            words.insert(0, value)
            word = name
        if word in takes or word in lists:
            if not words:
                raise BadInput("%s needs a value" % word)
            value = words.pop(0)
            if word in lists:
                options[lists[word]].append(value)
            else:
                options[takes[word]] = value
        elif word.startswith("-"):
            raise BadInput("unknown option %s (zemtest --help shows the options)" % word)
        elif options["document"] is not None:
            raise BadInput("--explore takes one DOCUMENT, not %s as well" % word)
        else:
            options["document"] = word
    if options["document"] is None:
        raise BadInput("--explore needs a DOCUMENT")
    if options["python"] not in (None, "3"):
        raise BadInput("--python takes 3 (documents compiled with -p3 as well), not %s"
                       % options["python"])
    options["maxPaths"] = _Number("--max-paths", "%s" % options["maxPaths"], 1)
    options["maxVisits"] = _Number("--max-visits", "%s" % options["maxVisits"], 1)
    if not isinstance(options["request"], dict):
        try:
            options["request"] = json.loads(options["request"])
        except ValueError as error:
            raise BadInput("--request: not JSON: %s" % OneLine(error))
        _Object(options["request"], "the value of --request", "--request")
    return options


def _Fields(document):
    """What the request of each trade and component of the document holds:
    name -> [(field, type, default)], the trade's declared fields first,
    then each key its nodes read from the request."""
    import xml.etree.ElementTree as ElementTree
    with open(document, "rb") as handle:
        data = handle.read()
    text = data.decode("gbk", "replace")
    text = re.sub(u"^\\s*<\\?xml[^>]*\\?>", u"", text)
    try:
        root = ElementTree.fromstring(text.encode("utf-8"))
    except Exception:  # zemflow read it: what this cannot read declares no fields
        return {}
    fields = {}
    owners = [((trade.findtext("Name") or "").strip(), trade) for trade in root.iter("Trade")]
    owners += [((component.findtext("RefImpl") or "").strip(), component)
               for component in root.iter("Component")]
    for name, owner in owners:
        declared = fields.setdefault(name, [])
        for field in owner.findall("RefDicts/*/Request/Field"):
            declared.append(((field.findtext("Name") or "").strip(),
                             (field.findtext("Type") or "").strip(), field.findtext("Default") or ""))
        for argument in owner.iter("Arg"):
            for key in re.findall(u'__REQ__\\[\\s*"([^"]+)"\\s*\\]', argument.text or u""):
                if key not in [field[0] for field in declared]:
                    declared.append((key, "1", ""))
    return fields


def SampleRequest(fields):
    """A value fitting each declared field: its default, else a number for
    a number field, a text for the others."""
    request = {}
    for name, kind, default in fields:
        if not name:
            continue
        if default:
            request[name] = default
        elif kind in ("2", "3"):
            request[name] = 1.0 if kind == "2" else 1
        else:
            request[name] = u"1"
    return request


def _AnswerText(target, spec):
    if isinstance(spec, dict):
        return "%s raises" % target
    if isinstance(spec, list):
        return "%s=RET%s" % (target, spec[0])
    return "%s=%s" % (target, Shown(spec))


def PathCase(path, index):
    """The case that replays the path: the explorer's answers as stubs,
    what the script did as expectations."""
    stubs = {}
    for target, spec, _ in path["answers"]:
        stubs.setdefault(target, {"answers": []})["answers"].append(spec)
    expect = {"outcome": path["outcome"], "nodes": path["nodes"],
              "response": path["response"]}
    if path["kind"] == "trade":
        expect["steps"] = path["steps"]
    if path["exception"] is not None:
        expect["raises"] = path["exception"]
    case = {"name": "%s path %d" % (path["name"], index), path["kind"]: path["name"],
            "stubs": stubs, "expect": expect}
    case["request"] = path["request"]
    return case


def _Owners(options, model):
    trades = [trade["name"] for trade in model.get("trades", [])]
    components = [component["name"] for component in model.get("components", [])]
    for name in options["trades"]:
        if name not in trades:
            raise BadInput("%s: no trade %s (it has %s)"
                           % (options["document"], name, ", ".join(trades) or "none"))
    for name in options["components"]:
        if name not in components:
            raise BadInput("%s: no component %s (it has %s)"
                           % (options["document"], name, ", ".join(components) or "none"))
    if not options["trades"] and not options["components"]:
        return [("trade", name) for name in trades] + [("component", name) for name in components]
    return ([("trade", name) for name in options["trades"]]
            + [("component", name) for name in options["components"]])


def ExploreMain(argv, work):
    options = ParseExplore(argv)
    document = options["document"]
    if not os.path.isfile(document):
        raise BadInput("%s: no such document" % document)
    if document.endswith(".py"):
        raise BadInput("%s: --explore reads the document the script was compiled from, "
                       "whose model says where its paths branch" % document)
    for written in ("record", "coverage", "junit"):
        if options[written] and os.path.abspath(options[written]) == os.path.abspath(document):
            raise BadInput("%s: that is the document, which zemtest never writes" % options[written])
    data = {"document": os.path.basename(document), "cases": [],
            "path": [os.path.abspath(folder) for folder in options["paths"]]}
    extra = ["-p3"] if options["python"] == "3" else []
    caseFile = CaseFile(document, work, extra, data)
    model = caseFile.model[1]
    owners = _Owners(options, model)
    targets = _TargetsOf(model)
    for target in options["real"]:
        if target not in targets:
            raise BadInput("--real %s: %s never calls it (it calls %s)"
                           % (target, document, ", ".join(sorted(targets)) or "nothing"))
    fields = _Fields(document)
    requests = {}
    for kind, name in owners:
        requests[name] = SampleRequest(fields.get(name, []))
        requests[name].update(options["request"])
    caseFile.data["cases"] = [{"name": "explore"}]
    explore = {"owners": owners, "requests": requests, "real": options["real"],
               "maxPaths": options["maxPaths"], "maxVisits": options["maxVisits"],
               "record": bool(options["record"])}
    output = RunFile(caseFile, None, work, True, explore)
    if output.get("error"):
        raise BadInput("%s: %s" % (document, output["error"]))
    return ExploreReport(options, caseFile, output)


def ExploreReport(options, caseFile, output):
    paths = output["paths"]
    classes = {}
    for path in paths:
        key = path["ended"]
        classes[key] = classes.get(key, 0) + 1
    for key in sorted(classes):
        Say("%6d paths %s" % (classes[key], key))
    faults = [path for path in paths if path["fault"] is not None]
    faults.sort(key=lambda path: (len(path["path"]), len(path["answers"])))
    cases = []
    for path in faults:
        lines = FaultLines(path)
        for line in lines:
            Say(line)
        cases.append({"name": "%s %s: %s" % (path["kind"], path["name"], lines[0]),
                      "time": 0.0, "differences": lines[:1],
                      "path": path["path"], "traceback": []})
    coverage = Coverage(caseFile.models, output["hits"])
    if options["coverage"]:
        Report(coverage)
        if output["budget"]:
            Say("Not every jump may be taken: --max-paths ended the walk first")
        if options["real"]:
            Say("Not every jump may be taken: %s answered for real, not as the explorer chose"
                % ", ".join(options["real"]))
        if output.get("absent"):
            Say("Not every jump may be taken: %s not defined: each call fails in its node"
                % ", ".join(output["absent"]))
        Write(options["coverage"], json.dumps(coverage, indent=1, sort_keys=True) + "\n")
    if options["junit"]:
        Write(options["junit"], JunitXml([(os.path.basename(options["document"]),
                                           {"cases": cases, "error": None})]))
    if options["record"]:
        RecordCases(options, caseFile, paths)
    Say("%d paths, %d faults%s" % (len(paths), len(faults),
                                  ", budget exhausted" if output["budget"] else ""))
    return EXIT_FAILED if faults else EXIT_PASSED


def FaultLines(path):
    fault = path["fault"]
    where = "%s %s" % (fault["place"], fault["label"]) if fault["label"] else path["name"]
    lines = ["FAULT %s at %s: %s" % (fault["code"], where, fault["text"])]
    lines.append("    answers: %s" % (", ".join(_AnswerText(target, spec)
                                               for target, spec, _ in path["answers"])
                                      or "none"))
    lines.append("    path:")
    lines.extend("      %s %s" % (place, label) for label, place in path["path"])
    return lines


def RecordCases(options, caseFile, paths):
    """The case file of the paths, beside which its document is named."""
    target = os.path.abspath(options["record"])
    folder = os.path.dirname(target)
    cases = [PathCase(path, index + 1) for index, path in enumerate(paths)
             if path["fault"] is None or path["fault"]["code"] != "max-visits"]
    data = {"document": os.path.relpath(os.path.abspath(options["document"]), folder),
            "cases": cases}
    if caseFile.options:
        data["options"] = caseFile.options
    if options["paths"]:
        data["path"] = [os.path.relpath(os.path.abspath(path), folder) for path in options["paths"]]
    Write(target, json.dumps(data, indent=1, sort_keys=True, ensure_ascii=False) + "\n")


# ---- the command line ----

USAGE = ("usage: zemtest [-k PATTERN] [--junit-xml FILE] [--coverage FILE] "
         "[--fail-under PCT] [--no-coverage] [--python 3|both] [-q|-v] CASEFILE...\n"
         "       zemtest --combine OUT IN... [--fail-under PCT]\n"
         "       zemtest --explore DOCUMENT [--trade NAME]... [--component NAME]... "
         "[--real TARGET]... [--request JSON] [--max-paths N] [--max-visits N] [--path DIR]... "
         "[--record CASEFILE] [--coverage FILE] [--junit-xml FILE] [--python 3]")


def ParseArguments(argv):
    options = {"pattern": None, "junit": None, "coverage": None, "failUnder": None,
               "verbosity": 1, "combine": None, "files": [], "python": None,
               "noCoverage": False}
    words = list(argv)
    takes = {"-k": "pattern", "--junit-xml": "junit", "--coverage": "coverage",
             "--fail-under": "failUnder", "--combine": "combine", "--python": "python"}
    while words:
        word = words.pop(0)
        name, equals, value = word.partition("=")
        if name in takes and name.startswith("--") and equals:
            words.insert(0, value)
            word = name
        if word in takes:
            if not words:
                raise BadInput("%s needs a value" % word)
            options[takes[word]] = words.pop(0)
        elif word == "--no-coverage":
            options["noCoverage"] = True
        elif word in ("-q", "--quiet"):
            options["verbosity"] = 0
        elif word in ("-v", "--verbose"):
            options["verbosity"] = 2
        elif word in ("-h", "--help"):
            options["help"] = True
        elif word.startswith("-") and word != "-":
            raise BadInput("unknown option %s" % word)
        else:
            options["files"].append(word)
    if options.get("help"):
        return options
    if options["python"] not in (None, "3", "both"):
        raise BadInput("--python takes 3 (documents compiled with -p3 as well) or both "
                       "(compiled with -p3, run under Python 2.7 and 3, compared), not %s"
                       % options["python"])
    if options["noCoverage"] and (options["coverage"] or options["failUnder"] is not None):
        raise BadInput("--no-coverage excludes --coverage and --fail-under")
    if options["failUnder"] is not None:
        try:
            options["failUnder"] = float(options["failUnder"])
        except ValueError:
            raise BadInput("--fail-under takes a percentage, not %s" % options["failUnder"])
    if not options["files"]:
        raise BadInput("no CASEFILE given" if options["combine"] is None else "no coverage file to combine")
    return options


def PrintCase(case, verbosity):
    failed = bool(case["differences"])
    if verbosity == 0 and not failed:
        return
    comparison = case.get("comparison", [])
    for line in comparison:
        Say("DIFF %s: %s" % (case["name"], line))
    Say("%s %s" % ("FAIL" if failed else "PASS", case["name"]))
    if failed or verbosity == 2:
        for line in (Details(case)[len(comparison):] if failed else
                     ["path taken:"] + ["  %s %s" % (place, label) for label, place in case["path"]]):
            Say("    " + line)


def Write(path, text):
    with open(path, "wb") as handle:
        handle.write(text.encode("utf-8"))


def Main(argv):
    if "--explore" in argv and not set(argv) & set(["-h", "--help"]):
        work = tempfile.mkdtemp(prefix="zemtest-")
        try:
            return ExploreMain(argv, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    options = ParseArguments(argv)
    if options.get("help"):
        Say(USAGE)
        return EXIT_PASSED
    if options["combine"] is not None:
        coverage = Combine(options["files"])
        Write(options["combine"], json.dumps(coverage, indent=1, sort_keys=True) + "\n")
        Report(coverage)
        return _Under(coverage, options)
    work = tempfile.mkdtemp(prefix="zemtest-")
    try:
        return _RunFiles(options, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def _RunFiles(options, work):
    extra = ["-p3"] if options["python"] in ("3", "both") else []
    caseFiles = [CaseFile(path, work, extra) for path in options["files"]]
    for caseFile in caseFiles:
        if options["python"] == "both" and not caseFile.python3:
            raise BadInput("%s: --python both runs scripts compiled with -p3, and %s is not"
                           % (caseFile.name, caseFile.data["script"]))
    results = []
    models = []
    hits = {}
    passed = failed = errors = 0
    for caseFile in caseFiles:
        # without coverage only the cases that expect a path are traced
        trace = not options["noCoverage"] or any(
            "steps" in case.get("expect", {}) or "nodes" in case.get("expect", {})
            for case in caseFile.Cases(options["pattern"]))
        if options["python"] == "both":
            output = RunBoth(caseFile, options["pattern"], work)
        else:
            output = RunFile(caseFile, options["pattern"], work, trace)
        results.append((os.path.basename(caseFile.name), output))
        for case in output["cases"]:
            PrintCase(case, options["verbosity"])
            failed += 1 if case["differences"] else 0
            passed += 0 if case["differences"] else 1
        if output["error"]:
            errors += 1
            Say("ERROR %s: %s" % (caseFile.name, output["error"]))
        offset = len(models)
        models.extend(caseFile.models)
        for key, count in output["hits"].items():
            index, _, element = key.partition(":")
            shifted = "%d:%s" % (int(index) + offset, element)
            hits[shifted] = hits.get(shifted, 0) + count
    coverage = Coverage(models, hits)
    shown = models and options["verbosity"] > 0 and not options["noCoverage"]
    if shown or options["coverage"]:
        Report(coverage)
    if options["coverage"]:
        Write(options["coverage"], json.dumps(coverage, indent=1, sort_keys=True) + "\n")
    if options["junit"]:
        Write(options["junit"], JunitXml(results))
    Say("%d passed, %d failed%s" % (passed, failed, ", %d errors" % errors if errors else ""))
    if errors:
        return EXIT_BAD
    status = _Under(coverage, options)
    return EXIT_FAILED if failed else status


def _Under(coverage, options):
    if options["failUnder"] is None:
        return EXIT_PASSED
    percent = _Percent(Totals(coverage)["jumps"])
    if percent < options["failUnder"]:
        Say("jump coverage %.1f%% is under --fail-under %g%%" % (percent, options["failUnder"]))
        return EXIT_FAILED
    return EXIT_PASSED


def main(argv):
    if argv[:1] == ["--worker"] and len(argv) == 2:
        return WorkerMain(argv[1])
    try:
        return Main(argv)
    except BadInput as error:
        sys.stdout.flush()
        data = (u"zemtest: %s\n" % (error.args[0],)).encode("utf-8")
        getattr(sys.stderr, "buffer", sys.stderr).write(data)
        sys.stderr.flush()
        return EXIT_BAD
    except KeyboardInterrupt:
        return EXIT_BAD


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
