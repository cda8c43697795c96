# -*- coding: utf-8 -*-
"""Flow coverage: the hits of a run's elements and jumps laid over the
documents' models, the terminal table, and coverage files added up."""

import json

from zeminput import ReadJson
from zemkit import OneLine, PYTHON3, TEXT
from zemoutput import BadInput, Say

INTEGERS = (int,) if PYTHON3 else (int, long)  # noqa: F821 (Python 2 only)

COVERAGE_FORMAT = "zemtest-coverage"
COVERAGE_VERSION = 1


def Coverage(models, hits, identities, lines=None):
    """The coverage of each trade and component of the documents: their
    elements and jumps with hit counts and places. A document is one
    however the case files name it: its resolved path and its hash
    (`identities`, a pair for each model) say which it is."""
    documents = []
    seen = {}
    first = []  # the index of the first model of the same document
    for index, ((shown, model), identity) in enumerate(zip(models, identities)):
        first.append(seen.setdefault((identity, model.get("kind"), model.get("name")), index))
    counts = {}
    for key, count in hits.items():
        index, _, element = key.partition(":")
        key = "%d:%s" % (first[int(index)], element)
        counts[key] = counts.get(key, 0) + count
    hits = counts
    ran = {}  # "<first index>:<function>" -> {"lines": [...], "ran": set of lines}
    for key, counted in (lines or {}).items():
        index, _, function = key.partition(":")
        entry = ran.setdefault("%d:%s" % (first[int(index)], function),
                               {"lines": counted["lines"], "ran": set()})
        entry["ran"].update(int(line) for line, count in counted["ran"].items() if count)
    for index, ((shown, model), identity) in enumerate(zip(models, identities)):
        if first[index] != index:
            continue
        document = {"document": shown, "path": identity[0], "sha256": identity[1],
                    "kind": model.get("kind"), "name": model.get("name"),
                    "trades": [], "components": []}
        for kind in ("trades", "components"):
            for owner in model.get(kind, []):
                document[kind].append(_OwnerCoverage(owner, kind, index, shown, hits))
        functions = _FunctionsCoverage(model, index, ran)
        if functions:
            document["functions"] = functions
        documents.append(document)
    return {"format": COVERAGE_FORMAT, "version": COVERAGE_VERSION, "documents": documents}


def _FunctionsCoverage(model, index, ran):
    """Each inline function's lines: those that can run, those that ran,
    those that never did, counted from its code's first line."""
    functions = []
    for segment in model.get("segments", []):
        for function in segment.get("functions", []):
            counted = ran.get("%d:%s" % (index, function.get("function")))
            if counted is None:
                continue
            functions.append(_LinesOf({"name": function["name"],
                                       "label": function["label"],
                                       "line": function.get("line"),
                                       "column": function.get("column"),
                                       "lines": counted["lines"]}, counted["ran"]))
    return functions


def _LinesOf(function, ran):
    lines = function["lines"]
    function["ran"] = sorted(line for line in lines if line in ran)
    function["never"] = sorted(line for line in lines if line not in ran)
    function["summary"] = [len(function["ran"]), len(lines)]
    return function


def _Count(hits, index, element):
    return hits.get("%s:%s" % (index, element["id"]), 0)


def _OwnerCoverage(owner, kind, index, shown, hits):
    label = owner["label"]
    result = {"id": owner["id"], "name": owner["name"], "label": label,
              "line": owner.get("line"), "column": owner.get("column"),
              "hits": _Count(hits, index, owner)}
    steps = owner.get("steps") if kind == "trades" else None
    if steps is None:
        result["nodes"] = _NodesCoverage(owner.get("nodes", []), index, hits)
    else:
        result["steps"] = []
        for step in steps:
            result["steps"].append({
                "id": step["id"], "step": step["step"], "label": step["label"],
                "line": step.get("line"), "column": step.get("column"),
                "hits": _Count(hits, index, step),
                "jumps": _JumpsCoverage(step.get("jumps", []), index, hits),
                "nodes": _NodesCoverage(step.get("nodes", []), index, hits)})
    Summarise(result)
    return result


def _NodesCoverage(nodes, index, hits):
    return [{"id": node["id"], "node": node["node"], "label": node["label"],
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


def Percent(pair):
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


def Report(coverage, why=None, table=True):
    """The terminal table (unless not `table`), then the jumps never taken
    with their places; `why(owner, source, jump)`, where given, says why
    each was not taken (None leaves out a jump that was not looked for)."""
    rows = []
    for document in coverage["documents"]:
        for owner in document["trades"] + document["components"]:
            rows.append(("%s %s" % (document["document"], owner["label"]), owner["summary"]))
    rows.append(("TOTAL", Totals(coverage)))
    width = max(len(name) for name, _ in rows)

    def Cell(pair):
        return "%7s" % ("%d/%d" % tuple(pair))
    if table:
        Say("%-*s %7s %7s %7s %6s" % (width, "Coverage", "Steps", "Nodes", "Jumps", "Cover"))
    for name, summary in (rows if table else []):
        Say("%-*s %s %s %s %5.1f%%" % (width, name, Cell(summary["steps"]), Cell(summary["nodes"]),
                                       Cell(summary["jumps"]), Percent(summary["jumps"])))
    missed = ["%s:%s:%s: %s" % (document["document"], source["line"], source["column"],
                                JumpText(source, jump))
              + ("" if why is None else " (%s)" % why(owner, source, jump))
              for document, owner, source, jump in NeverTaken(coverage)
              if why is None or why(owner, source, jump) is not None]
    if missed:
        Say("Jumps never taken:")
        for line in missed:
            Say("  " + line)
    _ReportLines(coverage)


def _ReportLines(coverage):
    """The lines of the inline Python that ran, and those that never did."""
    rows = [("%s %s" % (document["document"], function["label"]), function)
            for document in coverage["documents"] for function in document.get("functions", [])]
    if not rows:
        return
    width = max(len(name) for name, _ in rows)
    Say("%-*s %7s %6s" % (width, "Inline Python", "Lines", "Cover"))
    for name, function in rows:
        Say("%-*s %7s %5.1f%%" % (width, name, "%d/%d" % tuple(function["summary"]),
                                   Percent(function["summary"])))
    never = ["%s:%s:%s: %s line %s" % (document["document"], function["line"], function["column"],
                                       function["label"], line)
             for document in coverage["documents"] for function in document.get("functions", [])
             for line in function["never"]]
    if never:
        Say("Lines never run:")
        for line in never:
            Say("  " + line)


def NeverTaken(coverage):
    """(document, owner, source, jump) of each jump no run took."""
    for document in coverage["documents"]:
        for owner in document["trades"] + document["components"]:
            owner["label"] = owner.get("label")
            for source, jump in _LabelledJumps(owner):
                if not jump["hits"]:
                    yield document, owner, source, jump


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


def Combine(files, allowVersions=False):
    """The coverage of several runs added up, by document and element id:
    a document is its resolved path, whatever case file counted it; two
    versions of one path (their hashes differ) are refused unless
    allowVersions, which keeps each apart."""
    combined = {"format": COVERAGE_FORMAT, "version": COVERAGE_VERSION, "documents": []}
    where = {}  # key -> (the entry in combined, the file it came from)
    for path in files:
        for document in _Documents(ReadJson(path), path):
            key = (document.get("path", document["document"]), document["kind"], document["name"])
            if allowVersions:
                key += (document.get("sha256"),)
            if key not in where:
                combined["documents"].append(document)
                where[key] = (document, path)
                continue
            other, first = where[key]
            if other.get("sha256") != document.get("sha256"):
                raise BadInput("%s and %s count two versions of %s (sha256 %s and %s); "
                               "--allow-versions keeps both" % (first, path, key[0],
                                                                other.get("sha256"),
                                                                document.get("sha256")))
            _AddHits(other, dict(_Hits(document)))
            _AddLines(other, document)
    for document in combined["documents"]:
        for owner in document["trades"] + document["components"]:
            Summarise(owner)
    return combined


def _Documents(coverage, path):
    """The documents of a coverage file, each checked for what Combine and
    zemflow read of it: its names, its lists, its hits whole and not
    negative."""
    if not isinstance(coverage, dict) or coverage.get("format") != COVERAGE_FORMAT:
        raise BadInput("%s: not a zemtest coverage file" % path)
    if coverage.get("version") != COVERAGE_VERSION:
        raise BadInput("%s: coverage version %s, this zemtest reads %d"
                       % (path, coverage.get("version"), COVERAGE_VERSION))
    documents = coverage.get("documents")
    if not isinstance(documents, list):
        raise BadInput("%s: no list of \"documents\"" % path)
    for document in documents:
        if not isinstance(document, dict) or not all(
                isinstance(document.get(key), TEXT) for key in ("document", "kind", "name")):
            raise BadInput("%s: a document without its document, kind and name texts" % path)
        for key in ("trades", "components"):
            if not isinstance(document.get(key), list):
                raise BadInput("%s: %s: no list of \"%s\"" % (path, document["document"], key))
        for identifier, hits in _Hits(document):
            if not isinstance(identifier, TEXT):
                raise BadInput("%s: %s: an id %s is no text"
                               % (path, document["document"], json.dumps(identifier)))
            if not _IsCount(hits):
                raise BadInput("%s: %s: hits %s: a count is a whole number, 0 or more"
                               % (path, document["document"], json.dumps(hits)))
        _CheckFunctions(document, path)
        try:
            for owner in document["trades"] + document["components"]:
                Summarise(owner)
        except (AttributeError, KeyError, TypeError) as error:
            raise BadInput("%s: %s: a trade or component zemtest did not write (%s)"
                           % (path, document["document"], OneLine(error)))
    return documents


def _AddLines(combined, document):
    """The lines that ran in either, by function name."""
    mine = dict((function["name"], function) for function in combined.get("functions", []))
    for function in document.get("functions", []):
        if function["name"] not in mine:
            combined.setdefault("functions", []).append(function)
            continue
        other = mine[function["name"]]
        _LinesOf(other, set(other["ran"]) | set(function["ran"]))


def _CheckFunctions(document, path):
    functions = document.get("functions", [])
    if not isinstance(functions, list):
        raise BadInput("%s: %s: \"functions\" is no list" % (path, document["document"]))
    for function in functions:
        if not isinstance(function, dict) or not isinstance(function.get("name"), TEXT) or not all(
                isinstance(function.get(key), list) and all(_IsCount(line) for line in function[key])
                for key in ("lines", "ran")):
            raise BadInput("%s: %s: a function without its name and lists of lines"
                           % (path, document["document"]))


def _IsCount(value):
    return isinstance(value, INTEGERS) and not isinstance(value, bool) and value >= 0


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
