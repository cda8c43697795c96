# -*- coding: utf-8 -*-
"""Flow coverage: the hits of a run's elements and jumps laid over the
documents' models, the terminal table, and coverage files added up."""

import json

from zemkit import OneLine
from zemoutput import BadInput, Say

COVERAGE_FORMAT = "zemtest-coverage"
COVERAGE_VERSION = 1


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
                                       Cell(summary["jumps"]), Percent(summary["jumps"])))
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
