# -*- coding: utf-8 -*-
"""The pure functions of zemtest's modules, called directly under each
interpreter: the comparison of two runs, where two paths part, coverage
summaries and totals, coverage files added up, shard and worker slices,
names formatted from rows, JUnit class names."""

import json
import unittest

from runtime_support import TempDir  # puts the runtime on the path
from zemchoice import Shard
from zemcompare import CompareRuns
from zemcoverage import Combine, Percent, Summarise, Totals
from zemdispatch import Parts
from zemoutput import BadInput
from zemreport import ClassName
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


if __name__ == "__main__":
    unittest.main()
