# -*- coding: utf-8 -*-
"""zemtest --explore: every path of a trade or component run with the
explorer answering its calls (zemexplore), the faulty paths reported,
the paths recorded as a case file."""

import heapq
import json
import os
import re

from zemcasefile import CaseFile, TargetsOf, _Object
from zemcommand import Parser, WholeNumber
from zemcoverage import Coverage, Report
from zeminput import ParseJson
from zemprobe import Document
from zemoutput import BadInput, EXIT_FAILED, EXIT_PASSED, Outputs, Say, Shown, Write
from zemreport import JunitXml
from zemdispatch import Drive, Settings, WorkerRun
from zemworker import FileRun

# What a case file --record wrote holds as "recorded": the mark that lets
# a later --record write over it.
RECORDED = "zemtest --explore"
# No path is faulty, but --max-paths ended the walk before every path ran:
# not a pass, as the paths not run may hold one.
EXIT_BUDGET = 3


def ParseExplore(argv):
    parser = Parser(prog="zemtest --explore", add_help=False)
    parser.add_argument("--explore", action="store_true")
    parser.add_argument("--force", action="store_true")
    parser.add_argument("--answer-inline", dest="answerInline", action="store_true")
    parser.add_argument("-vt", dest="virtual", action="store_true")
    for option, dest in (("--trade", "trades"), ("--component", "components"),
                         ("--real", "real"), ("--path", "paths"), ("--answer", "answer"),
                         ("--reply-builder", "replyBuilders")):
        parser.add_argument(option, dest=dest, action="append", default=[])
    for option, dest, default in (("--record", "record", None), ("--coverage", "coverage", None),
                                  ("--junit-xml", "junit", None), ("--python", "python", None),
                                  ("--max-paths", "maxPaths", "10000"),
                                  ("--max-visits", "maxVisits", "3"), ("--request", "request", None),
                                  ("--response", "response", None), ("--send", "send", None),
                                  ("--receive", "receive", None), ("-j", "jobs", "1"),
                                  ("--shard", "shard", None)):
        parser.add_argument(option, dest=dest, default=default)
    args, words = parser.Parse(argv)
    options = vars(args)
    if len(words) > 1:
        raise BadInput("--explore takes one DOCUMENT, not %s as well" % words[1])
    if not words:
        raise BadInput("--explore needs a DOCUMENT")
    options["document"] = words[0]
    if options["python"] not in (None, "3"):
        raise BadInput("--python takes 3 (documents compiled with -p3 as well), not %s"
                       % options["python"])
    options["maxPaths"] = WholeNumber("--max-paths", options["maxPaths"], 1)
    options["maxVisits"] = WholeNumber("--max-visits", options["maxVisits"], 1)
    options["jobs"] = WholeNumber("-j", options["jobs"], 1)
    options["shard"] = _Shard(options["shard"])
    for option in ("request", "response", "send", "receive"):
        options[option] = _Dictionary("--" + option, options[option])
    return options


def _Shard(text):
    """--shard K/N as (K, N), (1, 1) when not given."""
    if text is None:
        return (1, 1)
    part, _, count = text.partition("/")
    count = WholeNumber("--shard", count, 1) if part.isdigit() else None
    if count is None or not 1 <= int(part) <= count:
        raise BadInput("--shard takes K/N, the K-th of N parts (1 <= K <= N), not %s" % text)
    return (int(part), count)


def _Dictionary(option, text):
    """The JSON object an option gives, {} when not given."""
    if text is None:
        return {}
    return _Object(ParseJson(text, option), "the value of %s" % option, option)


def _RequestKeys(text):
    """The keys a text of Python reads as __REQ__["key"], in order."""
    keys = []
    at = text.find(u"__REQ__")
    while at >= 0:
        rest = text[at + len(u"__REQ__"):]
        if rest.startswith(u"["):
            rest = rest[1:].lstrip()
            if rest.startswith(u'"') and u'"' in rest[1:]:
                key, after = rest[1:].split(u'"', 1)
                if key and after.lstrip().startswith(u"]"):
                    keys.append(key)
        at = text.find(u"__REQ__", at + 1)
    return keys


def _Fields(model):
    """What the request of each trade and component of the model holds:
    name -> [(field, type, default, optional)], the trade's declared fields first,
    then each key its nodes read from the request."""
    fields = {}
    for owner in model.get("trades", []) + model.get("components", []):
        declared = fields.setdefault(owner.get("name") or u"", [])
        for field in owner.get("request", []):
            declared.append((field.get("name") or u"", u"%s" % field.get("type"),
                             field.get("default") or u"", field.get("optional") is True))
        nodes = list(owner.get("nodes", []))
        for step in owner.get("steps", []):
            nodes += step.get("nodes", [])
        for node in nodes:
            for part in node.get("user_code", []):
                for key in _RequestKeys(part.get("text") or u""):
                    if key not in [field[0] for field in declared]:
                        declared.append((key, "1", "", False))
    return fields


def SampleRequest(fields):
    """A value fitting each declared field: its default, else a number for
    a number field, a text for the others."""
    request = {}
    for name, kind, default, _ in fields:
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
    """The case that replays the path, as the explorer wrote it, named."""
    return dict(path["case"], name="%s path %d" % (path["name"], index))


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
    outputs = Outputs()
    outputs.Input("the document", document)
    for folder in options["paths"]:
        outputs.InputFolder(folder)
    for option, written in (("--record", "record"), ("--coverage", "coverage"),
                            ("--junit-xml", "junit")):
        if options[written]:
            outputs.Output(option, options[written])
    if options["record"] and not options["force"]:
        _CheckRecording(options["record"])
    data = {"document": os.path.basename(document), "cases": [],
            "path": [os.path.abspath(folder) for folder in options["paths"]]}
    # -vt as zemc takes it: debug stubs then stand in for their calls
    extra = (["-vt"] if options["virtual"] else []) + (["-p3"] if options["python"] == "3" else [])
    caseFile = CaseFile(document, work, extra, data)
    model = caseFile.model[1]
    part, parts = options["shard"]
    owners = [owner for index, owner in enumerate(_Owners(options, model))
              if index % parts == part - 1]
    targets = TargetsOf(model)
    # a reply builder runs for real: the explorer's answers build no reply
    options["real"] += [target for target in options["replyBuilders"]
                        if target not in options["real"]]
    for target in options["real"]:
        if target not in targets:
            raise BadInput("--real %s: %s never calls it (it calls %s)"
                           % (target, document, ", ".join(sorted(targets)) or "nothing"))
    inline = Document(model, document, 0).inline
    for target in options["answer"]:
        if target not in inline:
            raise BadInput("--answer %s: not an inline function that %s calls (it calls %s)"
                           % (target, document, ", ".join(sorted(inline)) or "none"))
    fields = _Fields(model)
    requests = {}
    for kind, name in owners:
        requests[name] = SampleRequest(fields.get(name, []))
        requests[name].update(options["request"])
    optional = dict((name, [field[0] for field in fields.get(name, []) if field[3]])
                    for _, name in owners)
    caseFile.data["cases"] = [{"name": "explore"}]
    explore = {"owners": owners, "requests": requests, "optional": optional,
               "response": options["response"], "send": options["send"],
               "receive": options["receive"],
               "real": options["real"], "replyBuilders": options["replyBuilders"],
               "answer": options["answer"],
               "answerInline": options["answerInline"],
               "maxPaths": options["maxPaths"], "maxVisits": options["maxVisits"],
               "record": bool(options["record"])}
    output = _Explored(caseFile, work, explore, owners, options["jobs"])
    if output.error:
        raise BadInput("%s: %s" % (document, output.error))
    return ExploreReport(options, caseFile, output, owners)


def _Explored(caseFile, work, explore, owners, jobs):
    """The walks of the owners in `jobs` workers, the owners dealt to them
    in turn, put together in the owners' order as one worker would have
    walked them: each owner with what the owners before it left of
    --max-paths. A worker walked each of its owners with at least that
    much left; where that is more than the least budget that gives its
    paths, one worker walks the owner again with what is left."""
    count = max(1, min(jobs, len(owners)))
    chunks = [owners[index::count] for index in range(count)]
    # workers left over split the walks of their owners (zemsubtrees)
    runs = [_Run(caseFile, work, explore, chunk, jobs // count) for chunk in chunks]
    Drive(runs, count)
    if count == 1:
        return runs[0].output
    output = FileRun()
    for run in runs:
        output.error = output.error or run.output.error
        output.absent = sorted(set(output.absent) | set(run.output.absent))
        output.standIns = sorted(set(output.standIns) | set(run.output.standIns))
    for index, (kind, name) in enumerate(owners):
        left = explore["maxPaths"] - len(output.paths)
        if left <= 0:
            output.budget = True  # one worker would walk it with nothing left: no path
            break
        run = runs[index % count].output
        walked = [owner for owner in run.owners if owner[:2] == [kind, name]]
        if not walked or walked[0][3] is None or walked[0][3] > left:
            again = _Run(caseFile, work, dict(explore, maxPaths=left), [(kind, name)], jobs)
            Drive([again], 1)
            run = again.output
            output.error = output.error or run.error
            walked = run.owners
        if not walked:
            break  # the worker failed before it: its error says why
        output.AddHits(walked[0][2])
        output.paths.extend(path for path in run.paths
                            if path["kind"] == kind and path["name"] == name)
        if walked[0][3] is None:
            output.budget = True
            break
    return output


def _Run(caseFile, work, explore, owners, split):
    return WorkerRun(caseFile, caseFile.Cases(None), work, Settings(), None,
                     dict(explore, owners=owners, split=split))


def ExploreReport(options, caseFile, output, owners):
    paths = output.paths
    classes = {}
    for path in paths:
        key = path["ended"]
        classes[key] = classes.get(key, 0) + 1
    for key in sorted(classes):
        Say("%6d paths %s" % (classes[key], key))
    reasons = Reasons(options, output, owners, caseFile.model[1])
    faults = [path for path in paths if path["fault"] is not None]
    faults.sort(key=lambda path: (len(path["path"]), len(path["answers"])))
    faulty = []
    for path in faults:
        lines = FaultLines(path, reasons.elements)
        for line in lines:
            Say(line)
        faulty.append({"name": "%s %s: %s" % (path["kind"], path["name"], lines[0]),
                       "time": 0.0, "differences": lines[:1],
                       "path": path["path"], "traceback": []})
    coverage = Coverage(caseFile.models, output.hits, caseFile.identities)
    Report(coverage, reasons, bool(options["coverage"]))
    if options["coverage"]:
        if output.budget:
            Say("Not every jump may be taken: --max-paths ended the walk first")
        if options["real"]:
            Say("Not every jump may be taken: %s answered for real, not as the explorer chose"
                % ", ".join(options["real"]))
        if output.absent:
            Say("Not every jump may be taken: %s not defined: each call fails in its node"
                % ", ".join(output.absent))
        Write(options["coverage"], json.dumps(coverage, indent=1, sort_keys=True) + "\n")
    if options["junit"]:
        reported = FileRun()
        reported.cases = OwnerCases(owners, paths, output.budget) + faulty
        Write(options["junit"], JunitXml([(os.path.basename(options["document"]), reported)]))
    if options["record"]:
        RecordCases(options, caseFile, paths)
    Say("%d paths, %d faults%s" % (len(paths), len(faults),
                                  ", budget exhausted" if output.budget else ""))
    if faults:
        return EXIT_FAILED
    return EXIT_BUDGET if output.budget else EXIT_PASSED


class Reasons(object):
    """Why the exploration took no path through a jump of a trade or
    component it explored, as the report lists it."""

    def __init__(self, options, output, owners, model):
        self.real = set(options["real"])
        self.absent = set(output.absent)
        self.answered = set(options["answer"])
        self.answerInline = options["answerInline"]
        self.budget = output.budget
        self.explored = set(owners)
        self.elements = {}
        for owner in model.get("trades", []) + model.get("components", []):
            for step in owner.get("steps", []):
                self.elements[step["id"]] = step
                self.elements.update((node["id"], node) for node in step.get("nodes", []))
            self.elements.update((node["id"], node) for node in owner.get("nodes", []))

    def __call__(self, owner, source, jump):
        if ("trade" if "steps" in owner else "component", owner.get("name")) not in self.explored:
            return None
        data = self.elements.get(source.get("id"), {})
        target = data.get("target") or data.get("component")
        if data.get("reachable") is False:
            return "unreachable: zemc -w says why"
        if jump.get("kind") == "jump" and jump.get("to") not in self.elements:
            return "it leads to no node: a path that takes it ends in ZEMC0009"
        if not source["hits"]:
            return "--max-paths ended the walk first" if self.budget else "never reached"
        if target in self.real:
            return "%s ran for real (--real)" % target
        if target in self.absent:
            return "%s is not defined: each call fails in its node" % target
        if (data.get("type") == 5 and not self.answerInline
                and target.split(".")[-1] not in self.answered):
            return "%s ran for real and no request variant led there" % data.get("call")
        if self.budget:
            return "--max-paths ended the walk first"
        return "no answer of the explorer led there"


def OwnerCases(owners, paths, budget):
    """A JUnit testcase per trade or component explored, failed when a
    path of it is faulty, so that a walk without a fault still shows what
    it proved."""
    cases = []
    for kind, name in owners:
        own = [path for path in paths if path["kind"] == kind and path["name"] == name]
        faults = len([path for path in own if path["fault"] is not None])
        differences = ["%d of %d paths faulty" % (faults, len(own))] if faults else []
        if budget and not own:
            differences = ["not explored: --max-paths ended the walk first"]
        cases.append({"name": "%s %s: %d paths" % (kind, name, len(own)), "time": 0.0,
                      "differences": differences, "path": [], "traceback": []})
    return cases


def FaultLines(path, elements):
    fault = path["fault"]
    where = "%s %s" % (fault["place"], fault["label"]) if fault["label"] else path["name"]
    lines = ["FAULT %s at %s: %s%s%s" % (fault["code"], where, fault["text"],
                                         _ReadBy(fault, elements.get(fault.get("id"), {})),
                                         fault.get("after", ""))]
    lines.append("    answers: %s" % (", ".join(_AnswerText(target, spec)
                                               for target, spec, _ in path["answers"])
                                      or "none"))
    lines.append("    path:")
    lines.extend("      %s %s" % (place, label) for label, place in path["path"])
    return lines


def _ReadBy(fault, element):
    """For a key missing (a KeyError's text is the key as Python writes
    it), the argument or code of the element that reads it, as the model
    holds it."""
    missing = re.match(u"^u?'(.*)'$", fault["text"]) if fault["code"] == "ZEMC0E001" else None
    if missing is None:
        return ""
    key = re.compile(u"\\[\\s*[\"']%s[\"']\\s*\\]" % re.escape(missing.group(1)))
    for part in element.get("user_code", []):
        if key.search(part.get("text", u"")):
            return u" (read by %s.%s[%s] %s)" % (fault["label"], part["part"], part["index"],
                                                 part["text"])
    return ""


def _CheckRecording(path):
    """A file --record would write over must be a recording of its own."""
    try:
        with open(path, "rb") as handle:
            data = json.loads(handle.read().decode("utf-8"))
    except (IOError, OSError):
        return  # not there: nothing to lose
    except ValueError:
        data = None
    if not isinstance(data, dict) or data.get("recorded") != RECORDED:
        raise BadInput("--record %s: not a case file that zemtest --explore recorded; "
                       "--force writes over it" % path)


def ChosenPaths(paths):
    """The indexes, in order, of the paths a recording keeps: every faulty
    one, then again and again the one taking most jumps the kept ones do
    not (the first of equals), until they take every jump the paths took
    and run every trade and component explored."""
    # Each path's gain is kept exact: a jump newly taken lowers the gain of
    # the paths holding it, once, so choosing costs the size of the paths'
    # jumps, not paths times kept cases. The heap holds one entry a path
    # not kept, with a gain it had: gains only drop, so a top entry still
    # current is the most gaining path, the first of equals, and one gone
    # stale goes back with the gain as it is now.
    recordable = [index for index, path in enumerate(paths) if "case" in path]
    covers = dict((index, set(paths[index].get("taken", [])) | set([(paths[index]["kind"], paths[index]["name"])]))
                  for index in recordable)
    chosen = set(index for index in recordable if paths[index].get("fault"))
    taken = set()
    for index in chosen:
        taken |= covers[index]
    holders = {}
    gains = {}
    for index in recordable:
        if index not in chosen:
            left = covers[index] - taken
            for key in left:
                holders.setdefault(key, []).append(index)
            gains[index] = len(left)
    heap = [(-gain, index) for index, gain in gains.items() if gain]
    heapq.heapify(heap)
    while heap:
        gain, best = heapq.heappop(heap)
        if -gain != gains[best]:
            if gains[best]:
                heapq.heappush(heap, (-gains[best], best))
            continue
        chosen.add(best)
        for key in covers[best] - taken:
            taken.add(key)
            for index in holders[key]:
                gains[index] -= 1
    return sorted(chosen)


def RecordCases(options, caseFile, paths):
    """The case file of the paths, beside which its document is named."""
    target = os.path.abspath(options["record"])
    folder = os.path.dirname(target)
    cases = [PathCase(paths[index], index + 1) for index in ChosenPaths(paths)]
    data = {"document": os.path.relpath(os.path.abspath(options["document"]), folder),
            "cases": cases, "recorded": RECORDED}
    if caseFile.options:
        data["options"] = caseFile.options
    if options["paths"]:
        data["path"] = [os.path.relpath(os.path.abspath(path), folder) for path in options["paths"]]
    Write(target, json.dumps(data, indent=1, sort_keys=True, ensure_ascii=False) + "\n")
