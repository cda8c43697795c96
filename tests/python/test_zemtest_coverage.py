# -*- coding: utf-8 -*-
"""Coverage knows a document by its resolved path and the hash of its
bytes: case files naming it from different folders count one document,
in one run or combined; two documents of one relative name stay two; two
versions of one path are refused by --combine and by zemflow unless
--allow-versions; a coverage input that is no coverage file zemtest wrote
is refused in one line."""

import json
import os
import shutil
import unittest

import test_zemtest
from runtime_support import Execute, FLAVOUR_OPTIONS, SOURCE_DIR, Setting

LOOP = os.path.join(SOURCE_DIR, "tests", "zemtest", "loop.xml")
CALLERS = os.path.join(SOURCE_DIR, "tests", "zemtest", "callers.xml")
# a case of loop.xml's trade that takes its failure jumps
FAILURES = {"name": "failures", "trade": "T1",
            "stubs": {"svc.Ask": {"answer": [0, None, None]}, "svc.Get": {"raise": "down"},
                      "svc.Log": {"answer": [1, None, None]}}}


def Read(path):
    with open(path, "rb") as handle:
        return json.loads(handle.read().decode("utf-8"))


def Functions(path, name="ZBANK"):
    """The inline functions of a document (zbank.xml's) in a coverage file."""
    [document] = [document for document in Read(path)["documents"] if document["name"] == name]
    return document["functions"]


def Counts(coverage):
    """Each document's hits by element id, keyed by its resolved path."""
    counts = {}

    def Walk(tree, into):
        if isinstance(tree, dict):
            if "id" in tree and "hits" in tree:
                into[tree["id"]] = into.get(tree["id"], 0) + tree["hits"]
            for value in tree.values():
                Walk(value, into)
        elif isinstance(tree, list):
            for item in tree:
                Walk(item, into)
    for document in coverage["documents"]:
        Walk(document["trades"] + document["components"],
             counts.setdefault((document["path"], document["sha256"]), {}))
    return counts


class CoverageIdentityTest(test_zemtest.BankFolderTest):
    def setUp(self):
        test_zemtest.BankFolderTest.setUp(self)
        os.mkdir(self.Path("bank/sub"))

    def Run(self, *args):
        result = test_zemtest.Zemtest(*args)
        self.assertEqual(0, result.status, result.out + result.err)
        return result

    def LoopCases(self):
        shutil.copy(LOOP, self.Path("loop.xml"))
        return self.Json("loop.json", {"document": "loop.xml", "cases": [FAILURES],
                                       "options": FLAVOUR_OPTIONS})

    def testOneDocumentHoweverTheCaseFilesNameIt(self):
        data = Read(self.Path("bank/zbank.tests.json"))
        cases = data["cases"]
        half = len(cases) // 2
        here = self.Json("bank/a.tests.json", dict(data, options=FLAVOUR_OPTIONS,
                                                    cases=cases[:half]))
        there = self.Json("bank/sub/b.tests.json", dict(
            data, document="../zbank.xml", packages=["../bankpkg.xml"], path=["../components"],
            options=FLAVOUR_OPTIONS, cases=cases[half:]))
        self.Run(here, there, "-q", "--coverage", self.Path("one.json"))
        self.Run(here, "-q", "--coverage", self.Path("a.json"))
        self.Run(there, "-q", "--coverage", self.Path("b.json"))
        self.Run("--combine", self.Path("ab.json"), self.Path("a.json"), self.Path("b.json"))
        one = Read(self.Path("one.json"))
        self.assertEqual(sorted(os.path.realpath(self.Path("bank/" + name))
                                for name in ("zbank.xml", "bankpkg.xml")),
                         sorted(document["path"] for document in one["documents"]))
        self.assertEqual(Counts(one), Counts(Read(self.Path("ab.json"))))

    def testTwoDocumentsOfOneRelativeNameStayTwo(self):
        for folder, extra in (("x", b""), ("y", b"<!-- another -->\n")):
            os.mkdir(self.Path(folder))
            with open(LOOP, "rb") as handle:
                self.dir.File(folder + "/loop.xml", handle.read() + extra)
            cases = self.Json(folder + "/loop.json", {"document": "loop.xml", "cases": [FAILURES],
                                                      "options": FLAVOUR_OPTIONS})
            self.Run(cases, "-q", "--coverage", self.Path(folder + ".json"))
        self.Run("--combine", self.Path("xy.json"), self.Path("x.json"), self.Path("y.json"))
        self.assertEqual(2, len(Read(self.Path("xy.json"))["documents"]))

    def testTwoVersionsOfOneDocumentAreRefusedUnlessAllowed(self):
        cases = self.LoopCases()
        self.Run(cases, "-q", "--coverage", self.Path("old.json"))
        with open(self.Path("loop.xml"), "ab") as handle:
            handle.write(b"<!-- edited -->\n")
        self.Run(cases, "-q", "--coverage", self.Path("new.json"))
        old, new = (Read(self.Path(name))["documents"][0]["sha256"] for name in ("old.json",
                                                                              "new.json"))
        combine = ["--combine", self.Path("both.json"), self.Path("old.json"), self.Path("new.json")]
        refused = test_zemtest.Zemtest(*combine)
        self.assertEqual(2, refused.status, refused.out + refused.err)
        self.assertEqual([u"zemtest: %s and %s count two versions of %s (sha256 %s and %s); "
                          u"--allow-versions keeps both"
                          % (self.Path("old.json"), self.Path("new.json"),
                             os.path.realpath(self.Path("loop.xml")), old, new)],
                         refused.err.splitlines())
        self.Run(*(combine + ["--allow-versions"]))
        self.assertEqual(2, len(Read(self.Path("both.json"))["documents"]))
        zemflow = [Setting("ZEMFLOW_BINARY"), "--coverage", "old.json", "loop.xml",
                   "--format", "svg", "-o", "loop.svg"]
        flow = Execute(zemflow, cwd=self.dir.path)
        self.assertEqual(2, flow.status, flow.err)
        self.assertIn(b"counted on another version of loop.xml (sha256 %s, the document's %s); "
                      b"--allow-versions paints it all the same\n"
                      % (old.encode("ascii"), new.encode("ascii")), flow.rawErr)
        self.assertEqual(1, len(flow.rawErr.splitlines()))
        for painted in (["--coverage", "new.json"], ["--allow-versions"]):
            flow = Execute(zemflow + painted, cwd=self.dir.path)
            self.assertEqual(0, flow.status, flow.rawErr)

    def testLinesOfTheInlinePythonThatRanAndNeverRan(self):
        data = Read(self.Path("bank/zbank.tests.json"))
        data["options"] = FLAVOUR_OPTIONS
        self.Json("bank/zbank.tests.json", data)
        result = self.Run(self.Path("bank/zbank.tests.json"), "--coverage", self.Path("a.json"))
        functions = dict((function["name"], function) for function in Functions(self.Path("a.json")))
        # CheckAmount: a comment (line 2) is no line; no case lets it read
        # an amount that is no number, so the except and its return never run
        self.assertEqual(([1, 3, 4, 5, 6, 7], [1, 3, 4, 7], [5, 6], [4, 6]),
                         tuple(functions["CheckAmount"][key]
                               for key in ("lines", "ran", "never", "summary")))
        self.assertEqual([], functions["IsLargeAmount"]["never"])
        self.assertIn(u"zbank.xml PyFunction CheckAmount       4/6  66.7%\n", result.out)
        self.assertIn(u"Lines never run:\n  zbank.xml:307:9: PyFunction CheckAmount line 5\n"
                      u"  zbank.xml:307:9: PyFunction CheckAmount line 6\n", result.out)
        # zemflow marks them on the code of the node that calls the function,
        # in words as well as in colour
        flow = Execute([Setting("ZEMFLOW_BINARY"), "--coverage", self.Path("a.json"),
                        self.Path("bank/zbank.xml"), "-o", self.Path("zbank.html")])
        self.assertEqual(0, flow.status, flow.rawErr)
        with open(self.Path("zbank.html"), "rb") as handle:
            page = handle.read().decode("utf-8")
        never = u'<span class="never-ran" title="never ran in the tests">\u2717 </span>'
        self.assertIn(never + u"    except (KeyError, TypeError, ValueError):\n", page)
        self.assertIn(never + u"        return False\n", page)
        bad = {"name": "not a number", "trade": "W200",
               "request": {"acct_no": "6222000000000001", "amount": "many"}}
        self.Json("bank/bad.json", {"document": "zbank.xml", "packages": ["bankpkg.xml"],
                                    "path": ["components"], "options": FLAVOUR_OPTIONS,
                                    "cases": [bad]})
        self.Run(self.Path("bank/bad.json"), "-q", "--coverage", self.Path("b.json"))
        self.Run("--combine", self.Path("ab.json"), self.Path("a.json"), self.Path("b.json"))
        self.assertEqual([[], []], [function["never"] for function in Functions(self.Path("ab.json"))])

    def testALineCountsWhoeverCallsItsFunction(self):
        # Outer's node calls Outer, which calls Inner; no node calls Rate,
        # but the argument of the call of svc.Use does
        shutil.copy(CALLERS, self.Path("callers.xml"))
        case = {"name": "callers", "trade": "CAL", "expect": {"calls": {"svc.Use": 1}},
                "stubs": {"svc.Use": {"answer": [1, None, None, []]}}}
        cases = self.Json("callers.json", {"document": "callers.xml", "options": FLAVOUR_OPTIONS,
                                           "cases": [case]})
        result = self.Run(cases, "--coverage", self.Path("callers.cov.json"))
        self.assertIn(u"1 passed, 0 failed", result.out)
        self.assertEqual([("Inner", [1, 2, 3], []), ("Outer", [1, 2], []), ("Rate", [1, 2, 3], [])],
                         sorted((function["name"], function["ran"], function["never"])
                                for function in Functions(self.Path("callers.cov.json"),
                                                          "CALLERS")))

    def testACoverageInputZemtestDidNotWriteIsRefused(self):
        cases = self.LoopCases()
        self.Run(cases, "-q", "--coverage", self.Path("good.json"))
        with open(self.Path("good.json"), "rb") as handle:
            good = handle.read().decode("utf-8")
        first = u'"hits": 1'
        self.assertIn(first, good)
        deep = u'{"format": "zemtest-coverage", "version": 1, "documents": %s}' % (
            u"[" * 1000 + u"]" * 1000)
        # (the input's text or path, its line)
        table = [(good.replace(first, u'"hits": -1', 1), u"hits -1: a count is a whole number"),
                 (good.replace(first, u'"hits": 1.5', 1), u"hits 1.5: a count is a whole number"),
                 (good.replace(first, u'"hits": true', 1), u"hits true: a count is a whole number"),
                 (good.replace(first, u'"hits": NaN', 1), u"not JSON: NaN is no JSON value"),
                 (good.replace(first, u'"hits": Infinity', 1),
                  u"not JSON: Infinity is no JSON value"),
                 (deep, u"nests deeper than 64"),
                 (u'{"format": "zemtest-coverage", "version": 1, "documents": {}}',
                  u'no list of "documents"'),
                 (u'{"format": "zemtest-coverage", "version": 1, "documents": [{"document": 1}]}',
                  u"a document without its document, kind and name texts"),
                 (u'[1]', u"not a zemtest coverage file"),
                 (os.devnull, u"%s: not a regular file" % os.devnull),
                 (self.dir.path, u"%s: not a regular file" % self.dir.path)]
        for text, line in table:
            path = text if os.path.exists(text) else self.dir.File("bad.json",
                                                                   text.encode("utf-8"))
            result = test_zemtest.Zemtest("--combine", self.Path("out.json"), path)
            self.assertEqual(2, result.status, (line, result.out, result.err))
            self.assertEqual(1, len(result.err.splitlines()), result.err)
            self.assertIn(line, result.err)
            self.assertFalse(os.path.exists(self.Path("out.json")))


if __name__ == "__main__":
    unittest.main()
