# -*- coding: utf-8 -*-
"""Case files: their form checked key by key, their documents compiled
and modelled, what their cases name checked against the models."""

import difflib
import hashlib
import json
import os
import re

from zemkit import IsPython3Script, PathOf, PathsOf, TEXT
from zeminput import ReadJson
from zemoutput import BadInput
from zemprograms import Compile, ModelOf

FILE_KEYS = ("document", "script", "options", "path", "packages", "stubs", "request", "cases",
             "recorded")
CASE_KEYS = ("name", "trade", "component", "request", "response", "send", "receive",
             "stubs", "expect", "each", "start", "until")
# What a row of "each" may give its case.
ROW_KEYS = ("request", "response", "send", "receive", "stubs", "expect")
STUB_KEYS = ("answer", "answers", "raise", "set")
EXPECT_KEYS = ("result", "response", "outcome", "steps", "nodes", "calls", "raises")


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
    if "answer" in spec and "answers" in spec:
        raise BadInput("%s: the stub for %s gives both answer and answers; give one"
                       % (where, target))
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
            if not isinstance(count, int) or isinstance(count, bool) or count < 0:
                raise BadInput("%s: expect.calls of %s must be a count, 0 or more"
                               % (where, target))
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
    if "trade" in case and "start" not in case and ("send" in case or "receive" in case):
        raise BadInput("%s: send and receive are a component's only" % where)
    _CheckStartUntil(case, where)
    for target, spec in _Object(case.get("stubs", {}), "stubs", where).items():
        _CheckStub(target, spec, where)
    _CheckExpect(case.get("expect", {}), where)


def _CheckStartUntil(case, where):
    """A trade's case may start at a step, the four dicts and the script's
    globals as they are there ("start"), and end as the trade enters a
    step the n-th time ("until"): zemtest --explore records so the part of
    each path that no other case runs."""
    for key, keys in (("start", ("step", "globals", "functions")), ("until", ("step", "visit"))):
        if key not in case:
            continue
        if "trade" not in case:
            raise BadInput("%s: %s is a trade's only" % (where, key))
        _Object(case[key], key, where)
        _Known(case[key], keys, key, where)
        if not _Whole(case[key].get("step")) or ("visit" in keys and not (
                _Whole(case[key].get("visit")) and case[key]["visit"] >= 1)):
            raise BadInput("%s: %s needs a step Id%s" % (where, key, " and a visit of at least 1"
                                                          if "visit" in keys else ""))
        _Object(case[key].get("globals", {}), "start.globals", where)
        functions = _Object(case[key].get("functions", {}), "start.functions", where)
        _Texts(list(functions.values()), "start.functions", where)


def _Whole(value):
    return isinstance(value, int) and not isinstance(value, bool)


def LoadCaseFile(path):
    name = path
    cases = ReadJson(path)
    _Object(cases, "the case file", name)
    _Known(cases, FILE_KEYS, "the case file", name)
    if ("document" in cases) == ("script" in cases):
        raise BadInput("%s: give either a document or a script" % name)
    if not isinstance(cases.get("document", cases.get("script")), TEXT):
        raise BadInput("%s: the document or script must be a path" % name)
    for key in ("options", "path", "packages"):
        _Texts(cases.get(key, []), key, name)
    for text in [cases.get("document", cases.get("script"))] + cases.get("path", []) \
            + cases.get("packages", []):
        if u"\x00" in text:
            raise BadInput("%s: the path %s holds a NUL" % (name, json.dumps(text)))
    _CheckOptions(cases.get("options", []), name)
    if not isinstance(cases.get("cases"), list) or not cases["cases"]:
        raise BadInput("%s: \"cases\" must be a list of at least one case" % name)
    shared = _Shared(cases, name)
    expanded = []
    for index, case in enumerate(cases["cases"]):
        expanded.extend(_Rows(_Object(case, "a case", "%s: case %d" % (name, index + 1)),
                              index, name, shared))
    cases["cases"] = expanded
    seen = set()
    for index, case in enumerate(cases["cases"]):
        CheckCase(case, index, name)
        if case["name"] in seen:
            raise BadInput("%s: case \"%s\" is there twice" % (name, case["name"]))
        seen.add(case["name"])
    return cases


def _Shared(cases, name):
    """The stubs and request that every case of the file starts from."""
    shared = {}
    for target, spec in _Object(cases.get("stubs", {}), "stubs", name).items():
        _CheckStub(target, spec, name)
    for key in ("stubs", "request"):
        if key in cases:
            shared[key] = _Object(cases[key], key, name)
    return shared


def _Merged(base, more):
    """An object of `base` with the keys of `more` put over it; a value
    that is no object replaces."""
    if isinstance(base, dict) and isinstance(more, dict):
        merged = dict(base)
        merged.update(more)
        return merged
    return more


def _Rows(case, index, name, shared):
    """The cases a case stands for: itself over the file's stubs and
    request, or with "each", a case per row, named from the row."""
    for key, value in shared.items():
        case = dict(case, **{key: _Merged(value, case.get(key, {}))})
    if "each" not in case:
        return [case]
    where = "%s: case \"%s\"" % (name, case.get("name"))
    rows = case.pop("each")
    if not isinstance(rows, list) or not rows:
        raise BadInput("%s: each must be a list of at least one row" % where)
    cases = []
    for number, row in enumerate(rows):
        _Object(row, "a row of each", where)
        _Known(row, ROW_KEYS, "a row of each", where)
        made = dict(case)
        for key, value in row.items():
            made[key] = _Merged(case.get(key), value)
        made["name"] = _RowName(case.get("name"), made, number + 1, where)
        cases.append(made)
    return cases


def _RowName(template, case, number, where):
    """The case's name with each {field} the value of that field of its
    request, {index} its row's number; without either, the number added."""
    if not isinstance(template, TEXT):
        return template
    request = case.get("request") if isinstance(case.get("request"), dict) else {}

    def Value(match):
        field = match.group(1)
        if field == "index":
            return u"%d" % number
        if field not in request:
            raise BadInput("%s: {%s} names no field of the request of row %d"
                           % (where, field, number))
        value = request[field]
        return value if isinstance(value, TEXT) else json.dumps(value)
    named = re.sub(u"\\{(\\w+)\\}", Value, template)
    return named if named != template else u"%s [%d]" % (template, number)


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



class CaseFile(object):
    """A case file made ready to run: its scripts compiled, their models
    read, what the cases name checked against them."""

    def __init__(self, path, work, extra=(), data=None):
        self.path = path
        self.name = path
        self.loaded = data is None
        self.data = LoadCaseFile(path) if data is None else data
        here = self.here = os.path.dirname(os.path.abspath(path))
        self.options = self.data.get("options", []) + [option for option in extra
                                                       if option not in self.data.get("options", [])]
        self.paths = [os.path.join(here, folder) for folder in PathsOf(self.data.get("path", []))]
        self.models = []   # (shown path, model)
        self.sources = []  # (script, document) of each model
        self.identities = []  # (resolved path, SHA-256) of each model's document
        self.packages = []
        folder = os.path.join(work, str(len(os.listdir(work))))
        os.makedirs(os.path.join(folder, "packages"))
        for document in self.data.get("packages", []):
            self.packages.append(self._Prepare(os.path.join(here, PathOf(document)), document,
                                               os.path.join(folder, "packages"), "package"))
        if self.packages:
            self.paths.insert(0, os.path.join(folder, "packages"))
        if "document" in self.data:
            self.script, _ = self._Prepare(os.path.join(here, PathOf(self.data["document"])),
                                           self.data["document"], folder, None)
            self.model = self.models[-1]
        else:
            self.script = os.path.join(here, PathOf(self.data["script"]))
            if not os.path.isfile(self.script):
                raise BadInput("%s: no script %s" % (self.name, self.data["script"]))
            self.model = None
        self.python3 = ("-p3" in self.options if "document" in self.data
                        else IsPython3Script(self.script))
        self._CheckNames()

    def AddInputs(self, outputs):
        """Tells the run's outputs what this file reads."""
        if self.loaded:
            outputs.Input("the case file", self.path)
        for _, document in self.sources:
            outputs.Input("the document", document)
        if self.model is None:
            outputs.Input("the script", self.script)
        for folder in PathsOf(self.data.get("path", [])):
            outputs.InputFolder(os.path.join(self.here, folder))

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
        self.identities.append(Identity(document))
        return script, (shown, model)

    def _CheckNames(self):
        if self.model is None:
            return
        model = self.model[1]
        trades = set(trade["name"] for trade in model.get("trades", []))
        components = set(component["name"] for component in model.get("components", []))
        targets = set()
        for _, each in self.models:
            targets.update(TargetsOf(each))
        for case in self.data["cases"]:
            where = "%s: case \"%s\"" % (self.name, case["name"])
            if "trade" in case and case["trade"] not in trades:
                raise BadInput("%s: %s has no trade %s" % (where, self.model[0], case["trade"]))
            if "component" in case and case["component"] not in components:
                raise BadInput("%s: %s has no component %s"
                               % (where, self.model[0], case["component"]))
            for target in case.get("stubs", {}):
                _Called(targets, target, "%s: a stub for %s" % (where, target))
            for target in case.get("expect", {}).get("calls", {}):
                _Called(targets, target, "%s: expect.calls of %s" % (where, target))

    def Cases(self, pattern):
        return [case for case in self.data["cases"] if pattern is None or pattern in case["name"]]


def Identity(document):
    """What tells a document from any other: its resolved path, and the
    SHA-256 of its bytes, which tells its versions apart."""
    with open(document, "rb") as handle:
        digest = hashlib.sha256(handle.read()).hexdigest()
    return os.path.realpath(document), digest


def _Called(targets, target, what):
    """Refuses a target the script never calls, with the name closest to it."""
    if target in targets:
        return
    close = difflib.get_close_matches(target, sorted(targets), 1)
    if close:
        raise BadInput("%s, which the script never calls: did you mean %s?" % (what, close[0]))
    raise BadInput("%s, which the script never calls (it calls %s)"
                   % (what, ", ".join(sorted(targets)) or "nothing"))


def TargetsOf(model):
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
