# -*- coding: utf-8 -*-
"""The pure functions of zemtest's modules, called directly under each
interpreter: the comparison of two runs, where two paths part, coverage
summaries and totals, coverage files added up, shard and worker slices,
names formatted from rows, JUnit class names, the paths a recording
keeps."""

import json
import random
import sys
import unittest

from runtime_support import TempDir  # puts the runtime on the path
from zemchoice import Shard
from zemcompare import CompareRuns
from zemcoverage import Combine, Percent, Summarise, Totals
from zemdispatch import Parts
from zemexplore import Canonical
from zemoutput import BadInput
from zemreport import ClassName
from zemtestexplore import ChosenPaths
from zemworker import Parting


def Run(**changes):
    run = {"path": [["Trade(T).Step[1]", "d.xml:1:1"], ["Trade(T).Step[2]", "d.xml:2:1"]],
           "response": {"a": 1}, "result": None, "outcome": ["N", "UNDEF", ""], "raised": None,
           "calls": {"svc.Ask": 1}}
    run.update(changes)
    return run


def Owner(hits):
    """A trade of one step, two nodes and a jump with these hits."""
    step, first, second, jump = hits
    return {"id": "t", "name": "T", "hits": step, "steps": [{
        "id": "s", "hits": step, "jumps": [],
        "nodes": [{"id": "n1", "hits": first, "jumps": [{"id": "j", "hits": jump}]},
                  {"id": "n2", "hits": second, "jumps": []}]}]}


def CoverageFile(hits, sha="aa", path="/d/x.xml"):
    owner = Owner(hits)
    Summarise(owner)
    return {"format": "zemtest-coverage", "version": 1, "documents": [
        {"document": "x.xml", "path": path, "sha256": sha, "kind": "project", "name": "X",
         "trades": [owner], "components": []}]}


def Explored(taken, kind="trade", name="T", fault=None, case=True):
    path = {"kind": kind, "name": name, "taken": list(taken)}
    if fault:
        path["fault"] = fault
    if case:
        path["case"] = {"name": "path"}
    return path


def GreedyCover(paths):
    """The recording's choice done the plain way, rescanning every path for
    each one kept: what the quicker ChosenPaths must agree with."""
    recordable = [index for index, path in enumerate(paths) if "case" in path]
    covers = dict((index, set(paths[index]["taken"]) | set([(paths[index]["kind"], paths[index]["name"])]))
                  for index in recordable)
    chosen = set(index for index in recordable if paths[index].get("fault"))
    taken = set()
    for index in chosen:
        taken |= covers[index]
    while True:
        best, gain = None, 0
        for index in recordable:
            more = len(covers[index] - taken) if index not in chosen else 0
            if more > gain:
                best, gain = index, more
        if best is None:
            return sorted(chosen)
        chosen.add(best)
        taken |= covers[best]


class UnitsTest(unittest.TestCase):
    def testCompareRunsNamesEachDifference(self):
        table = [
            (Run(), []),
            (Run(response={"a": 2}), [u'response["a"]: 2.7 gave 1, 3 gave 2']),
            (Run(path=[["Trade(T).Step[1]", "d.xml:1:1"]]),
             [u"path: after Trade(T).Step[1] (d.xml:1:1) 2.7 went to Trade(T).Step[2] "
              u"(d.xml:2:1), 3 to ended"]),
            (Run(calls={}), [u"calls of svc.Ask: 2.7 made 1, 3 made 0"]),
            (Run(result="<object at 0x7f00>"), [u'result: 2.7 gave null, 3 gave "<object at 0x7f00>"']),
        ]
        for second, lines in table:
            self.assertEqual(lines, CompareRuns(Run(), second))
        # addresses differ from run to run and are no difference
        self.assertEqual([], CompareRuns(Run(result="<o at 0x1>"), Run(result="<o at 0x2>")))

    def testPartingMarksTheFirstDifference(self):
        table = [([1, 9], [1, 2, 3], u"they part at item 2: [1, >>expected 9, got 2<<]"),
                 ([1, 2, 3], [1, 2], u"they part at item 3: [1, 2, >>expected 3 next, the path ended<<]"),
                 ([1], [1, 2], u"they part at item 2: [1, >>expected the end, got 2<<]"),
                 (["1.1"], ["2.1"], u'they part at item 1: [>>expected "1.1", got "2.1"<<]')]
        for expected, got, line in table:
            self.assertEqual(line, Parting(expected, got))

    def testSummariesAndTotals(self):
        owner = Owner([1, 1, 0, 0])
        Summarise(owner)
        self.assertEqual({"steps": [1, 1], "nodes": [1, 2], "jumps": [0, 1]}, owner["summary"])
        coverage = CoverageFile([2, 2, 1, 1])
        self.assertEqual({"steps": [1, 1], "nodes": [2, 2], "jumps": [1, 1]}, Totals(coverage))
        self.assertEqual((100.0, 50.0, 100.0), (Percent([1, 1]), Percent([1, 2]), Percent([0, 0])))

    def testCombineAddsOneDocumentAndRefusesTwoVersions(self):
        folder = TempDir()
        try:
            def File(name, data):
                return folder.File(name, json.dumps(data).encode("utf-8"))
            first = File("a.json", CoverageFile([1, 1, 0, 0]))
            second = File("b.json", CoverageFile([2, 2, 2, 1]))
            other = File("c.json", CoverageFile([1, 0, 0, 0], path="/e/x.xml"))
            edited = File("d.json", CoverageFile([1, 1, 1, 1], sha="bb"))
            combined = Combine([first, second, other])
            self.assertEqual(2, len(combined["documents"]))
            trade = combined["documents"][0]["trades"][0]
            self.assertEqual([3, 3, 2, 1], [trade["steps"][0]["hits"],
                                            trade["steps"][0]["nodes"][0]["hits"],
                                            trade["steps"][0]["nodes"][1]["hits"],
                                            trade["steps"][0]["nodes"][0]["jumps"][0]["hits"]])
            self.assertEqual({"steps": [1, 1], "nodes": [2, 2], "jumps": [1, 1]}, trade["summary"])
            self.assertRaises(BadInput, Combine, [first, edited])
            self.assertEqual(2, len(Combine([first, edited], allowVersions=True)["documents"]))
        finally:
            folder.Remove()

    def testShardsAndPartsCoverEveryCaseOnce(self):
        chosen = [list(range(5)), [], list(range(5, 12))]
        shards = [Shard(chosen, (index, 3)) for index in (1, 2, 3)]
        self.assertEqual([[0, 3], [], [6, 9]], shards[0])
        every = sorted(case for shard in shards for cases in shard for case in cases)
        self.assertEqual(list(range(12)), every)
        self.assertEqual(chosen, Shard(chosen, None))
        for count, jobs, sizes in ((10, 4, [3, 3, 3, 1]), (2, 4, [1, 1]), (0, 4, [0]), (5, 1, [5])):
            parts = Parts(list(range(count)), jobs)
            self.assertEqual(sizes, [len(part) for part in parts])
            self.assertEqual(list(range(count)), [case for part in parts for case in part])

    def testClassNamesHaveNoDots(self):
        for name, shown in (("xfer.tests.json", "xfer_tests"), ("bank.json", "bank"),
                            ("a.b", "a_b")):
            self.assertEqual(shown, ClassName(name))

    def testRecordingKeepsTheFaultyPathsThenTheMostGaining(self):
        table = [
            ([], []),
            # equal gains: the first; then what the first left
            ([Explored("ab"), Explored("bc"), Explored("ab")], [0, 1]),
            # a faulty path is kept first, whatever it gains
            ([Explored("a", fault="KeyError"), Explored("ab"), Explored("b")], [0, 1]),
            # a path that cannot be replayed is never kept, faulty or not
            ([Explored("abc", case=False), Explored("a", fault="E", case=False), Explored("a")], [2]),
            ([Explored("ab"), Explored("ab"), Explored("ab")], [0]),
            # running another trade or component counts as a jump taken
            ([Explored("a", name="T1"), Explored("a", name="T2"),
              Explored("", kind="component", name="T1")], [0, 1, 2]),
            # the most gaining first, which leaves an earlier one nothing
            ([Explored("a"), Explored("abc"), Explored("cd")], [1, 2]),
            ([Explored("ab"), Explored("cde"), Explored("abcd"), Explored("e")], [1, 2]),
        ]
        for paths, kept in table:
            self.assertEqual(kept, ChosenPaths(paths))
            self.assertEqual(kept, GreedyCover(paths))
        draw = random.Random(34)
        for _ in range(400):
            paths = [Explored(draw.sample("abcdefghijkl", draw.randint(0, 6)),
                              kind=draw.choice(["trade", "component"]),
                              name=draw.choice(["T1", "T2", "T3"]),
                              fault=draw.random() < 0.15 and "E",
                              case=draw.random() < 0.85)
                     for _ in range(draw.randint(0, 30))]
            self.assertEqual(GreedyCover(paths), ChosenPaths(paths), paths)

    def testStatesCompareByWhatAScriptCanTellApart(self):
        # 1 and 9 share a slot of a small hash table: built in two orders,
        # Python 2 iterates the two dicts (and both interpreters the two
        # sets) differently, which says nothing but how each was built;
        # Python 3 iterates a dict in the order its keys came, which a
        # script sees
        one, other = {1: "a"}, {9: "b"}
        one[9], other[1] = "b", "a"
        same = Canonical(one, []) == Canonical(other, [])
        self.assertEqual(sys.version_info[0] < 3, same)
        self.assertEqual(Canonical(set([1, 9]), []), Canonical(set([9, 1]), []))
        self.assertNotEqual(Canonical({1: True}, []), Canonical({1: 1}, []))
        self.assertNotEqual(Canonical([1, 9], []), Canonical([9, 1], []))


if __name__ == "__main__":
    unittest.main()
