# -*- coding: utf-8 -*-
"""zemtest as a user runs it: case files of the bank examples and of a small
document with loops, each expectation passing and failing, stubs of every
call kind, fresh scripts per case, coverage counted by hand, JUnit XML read
back, bad input. The scripts are of the flavour ctest chooses, run under
the interpreter running the test."""

import json
import os
import shutil
import unittest
import xml.etree.ElementTree as ElementTree

from runtime_support import (Execute, FLAVOUR_OPTIONS, PYTHON, PYTHON3, Setting, SOURCE_DIR,
                             TempDir)

ZEMTEST = os.path.join(SOURCE_DIR, "runtime", "zemtest.py")
EXAMPLES = os.path.join(SOURCE_DIR, "examples")
LOOP = os.path.join(SOURCE_DIR, "tests", "zemtest", "loop.xml")

ENVIRONMENT = dict(os.environ)
ENVIRONMENT.update({"ZEMC_BINARY": Setting("ZEMC_BINARY"),
                    "ZEMFLOW_BINARY": Setting("ZEMFLOW_BINARY"),
                    # the scripts run under the interpreter of the test
                    "ZEMC_PYTHON": PYTHON})


def Native(text):
    """A path as the command line holds it: UTF-8 bytes under Python 2."""
    return text if PYTHON3 else text.encode("utf-8")


def Zemtest(*args):
    result = Execute([PYTHON, ZEMTEST] + list(args), env=ENVIRONMENT)
    if not PYTHON3:
        result.out = result.out.decode("utf-8")
        result.err = result.err.decode("utf-8")
    else:
        result.out = result.raw.decode("utf-8")
        result.err = result.rawErr.decode("utf-8")
    return result


# JUnit XML as Jenkins and GitLab read it, which xmllint checks reports on.
JUNIT_SCHEMA = os.path.join(SOURCE_DIR, "tests", "zemtest", "junit.xsd")


def JunitFaults(path):
    """What in the report at path the schema does not allow, a line each
    as xmllint gives them; and class names holding dots, which CI tools
    would split into packages."""
    try:
        lint = Execute(["xmllint", "--noout", "--schema", JUNIT_SCHEMA, path])
    except OSError as error:
        raise RuntimeError("xmllint cannot run (%s); tools/install-deps check installs it"
                           % error)
    faults = [line for line in lint.rawErr.decode("utf-8", "replace").splitlines()
              if not line.endswith(" validates")]
    if lint.status != 0 and not faults:
        faults.append("xmllint ended with status %d" % lint.status)
    faults.extend("classname %s holds a dot" % case.get("classname")
                  for case in ElementTree.parse(path).getroot().iter("testcase")
                  if "." in (case.get("classname") or ""))
    return faults


class BankFolderTest(unittest.TestCase):
    """A test in a folder of its own holding a copy of the examples, "bank"."""

    def setUp(self):
        self.dir = TempDir()
        shutil.copytree(EXAMPLES, self.Path("bank"), ignore=shutil.ignore_patterns("*.pyc"))

    def tearDown(self):
        self.dir.Remove()

    def Path(self, name):
        return os.path.join(self.dir.path, name)

    def Json(self, name, data):
        return self.dir.File(name, json.dumps(data).encode("utf-8"))


ACCOUNT = "6222000000000001"
# Every call of W200 answers as on a good day.
GOOD_DAY = {"bankpkg.CheckAccount": {"answer": True},
            "bankpkg.Debit": {"answers": [True]},
            "acct.GetBalance": {"answer": [1, None, None, ["CNY", 4000.0]]},
            "CheckAmount": {"answer": 1}}


def Case(name, expect, stubs=None, trade="W200", request=None, **more):
    case = {"name": name, "trade": trade,
            "request": request or {"acct_no": ACCOUNT, "amount": 1000},
            "stubs": GOOD_DAY if stubs is None else stubs, "expect": expect}
    case.update(more)
    return case


def With(stubs, **changes):
    merged = dict(stubs)
    merged.update(changes)
    return merged


class ZemtestTest(unittest.TestCase):
    def setUp(self):
        self.dir = TempDir()
        for name in ("zbank.xml", "bankpkg.xml"):
            shutil.copy(os.path.join(EXAMPLES, name), self.dir.path)
        shutil.copy(LOOP, self.dir.path)

    def tearDown(self):
        self.dir.Remove()

    def CaseFile(self, cases, name="cases.json", **top):
        data = {"document": "zbank.xml", "path": [os.path.join(EXAMPLES, "components")],
                "options": FLAVOUR_OPTIONS, "cases": cases}
        data.update(top)
        data = dict((key, value) for key, value in data.items() if value is not None)
        return self.dir.File(name, json.dumps(data, indent=1))

    def assertLastLine(self, result, line):
        self.assertEqual(line, result.out.splitlines()[-1], result.out + result.err)

    # -- expectations --

    def testEachExpectationPassesAndFails(self):
        # (case, the line its failure shows, or None when it passes)
        table = [
            (Case("outcome", {"outcome": ["N", "UNDEF", ""]}), None),
            (Case("outcome wrong", {"outcome": ["E", "X", "y"]}),
             u'outcome: expected ["E", "X", "y"], got ["N", "UNDEF", ""]'),
            (Case("response", {"response": {"balance": 4000.0,
                                            "__SNDPCK__": "W200|6222000000000001|4000.00"}}),
             None),
            (Case("response wrong", {"response": {"balance": 1.5, "absent": 1}}),
             u'response["absent"]: expected 1, missing'),
            (Case("response value", {"response": {"balance": 1.5}}),
             u'response["balance"]: expected 1.5, got 4000.0'),
            (Case("steps", {"steps": [1, 2, 3]}), None),
            (Case("steps wrong", {"steps": [1, 9]}), u"steps: expected [1, 9], got [1, 2, 3]\n"
             u"      they part at item 2: [1, >>expected 9, got 2<<]"),
            (Case("steps short", {"steps": [1, 2, 3, 4]}),
             u"they part at item 4: [1, 2, 3, >>expected 4 next, the path ended<<]"),
            (Case("nodes", {"nodes": ["2.1", "2.2", "2.3", "2.4", "2.5", "2.6", "2.8",
                                      "3.1", "3.2", "3.8"]}), None),
            (Case("nodes wrong", {"nodes": ["2.1"]}), u'nodes: expected ["2.1"], got ["2.1", "2.2"'),
            (Case("calls", {"calls": {"bankpkg.Debit": 1, "pack.BuildReply": 1,
                                      "notify.SendSms": 0}}), None),
            (Case("calls wrong", {"calls": {"bankpkg.Debit": 2}}),
             u"calls of bankpkg.Debit: expected 2, got 1"),
            (Case("raises", {"raises": "mock"}, trade="Q100", request={"acct_no": ACCOUNT},
                  stubs={"acct.GetBalance": {"answer": 1}}), u"raises: expected an exception"),
        ]
        result = Zemtest(self.CaseFile([case for case, _ in table]))
        self.assertEqual(1, result.status, result.out + result.err)
        for case, line in table:
            status = "PASS" if line is None else "FAIL"
            self.assertIn(u"%s %s\n" % (status, case["name"]), result.out)
            if line is not None:
                block = result.out.split(u"FAIL %s\n" % case["name"])[1]
                self.assertIn(line, block.split(u"\nPASS ")[0].split(u"\nFAIL ")[0])
        self.assertLastLine(result, "5 passed, 8 failed")

    def testFailureShowsThePathWithPlaces(self):
        result = Zemtest(self.CaseFile([Case("refused", {"outcome": ["N", "UNDEF", ""]},
                                             With(GOOD_DAY, **{"bankpkg.Debit": {"raise": "timeout"}}))]))
        self.assertEqual(1, result.status)
        self.assertIn(u'got ["E", "ZEMC0E001", "timeout"]', result.out)
        # the failed debit goes to the exception default's handler; each
        # call's answer is shown where it was given
        self.assertIn(u"      zbank.xml:390:15 Trade(W200).Step[1]  answered true\n"
                      u"      zbank.xml:401:15 Trade(W200).Step[2]\n", result.out)
        self.assertIn(u"zbank.xml:448:21 Trade(W200).Step[2].Node[4]  answered raised\n"
                      u"      zbank.xml:540:21 Trade(W200).Step[2].Node[20]  answered "
                      u"[1, null, null]\n", result.out)

    def testAScriptWhoseEntryRaises(self):
        # a script given as such, here one written by hand
        self.dir.File("boom.py", u"""# -*- coding: gbk -*-
__RST__ = "N"; __ECD__ = "UNDEF"; __MSG__ = ""
def MBOOM_ENTRY(__REQ__, __RSP__):
    __RSP__["before"] = "一"
    raise ValueError("boom")
def pack_BuildReply(__REQ__, __RSP__):
    return [1, None, None]
def MCALLS_ENTRY(__REQ__, __RSP__):
    pack_BuildReply(__REQ__, __RSP__)
    return pack_BuildReply(__REQ__, __RSP__)
""")
        cases = [{"name": "raises", "trade": "BOOM", "expect": {"raises": "boom",
                                                                "response": {"before": u"一"}}},
                 {"name": "unexpected", "trade": "BOOM", "expect": {}},
                 # what the script calls itself is counted too
                 {"name": "calls", "trade": "CALLS", "expect": {"calls": {"pack.BuildReply": 2}}}]
        result = Zemtest(self.CaseFile(cases, script="boom.py", document=None))
        self.assertEqual(1, result.status, result.out + result.err)
        self.assertIn(u"PASS raises\nFAIL unexpected\n    raised ValueError: boom\n", result.out)
        self.assertIn(u"PASS calls\n", result.out)
        self.assertIn(u"boom.py line 5 in MBOOM_ENTRY", result.out)

    # -- stubs --

    def testStubsOfEveryCallKind(self):
        table = [
            # a step that calls a component, refusing
            (Case("component step", {"steps": [1, 9], "calls": {"bankpkg.Debit": 0}},
                  With(GOOD_DAY, **{"bankpkg.CheckAccount": {"answer": False}})), True),
            # a component call answering neither True nor False: ZEMC0010
            (Case("component call", {"outcome": ["E", "ZEMC0010", u"业务组件返回值不正确"]},
                  With(GOOD_DAY, **{"bankpkg.Debit": {"answer": "maybe"}})), True),
            # an inline function: 0 is the refusal branch
            (Case("inline", {"outcome": ["E", "W2000001", u"取款金额不合法"],
                             "calls": {"bankpkg.Debit": 0}},
                  With(GOOD_DAY, CheckAmount={"answer": 0})), True),
            # an argument call: its value goes to __RSP__["balance"]
            (Case("argument call", {"response": {"balance": 12.5}},
                  With(GOOD_DAY, **{"acct.GetBalance": {"answer": [1, None, None, ["x", 12.5]]}})),
             True),
            # a list call whose stub sets keys of the response as the call would
            (Case("list call", {"response": {"__SNDPCK__": "P", "extra": [1, u"二"]},
                                "outcome": ["N", "UNDEF", ""]},
                  With(GOOD_DAY, **{"pack.BuildReply": {"answer": [1, None, None],
                                                        "set": {"__SNDPCK__": "P",
                                                                "extra": [1, u"二"]}}})), True),
            # answers one per call (loops call them again: see the coverage)
            (Case("answers", {"calls": {"acct.GetBalance": 1}, "steps": [1, 9]},
                  {"acct.GetBalance": {"answers": [[0, "E1", "no"]]}},
                  trade="Q100", request={"acct_no": ACCOUNT}), True),
        ]
        result = Zemtest(self.CaseFile([case for case, _ in table]))
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertLastLine(result, "%d passed, 0 failed" % len(table))

    def testModulesAStubReplacesNeedNotExist(self):
        # no components folder on the path: the calls a stub answers run,
        # one that none answers fails in its node
        stubs = With(GOOD_DAY, **{"pack.BuildReply": {"answer": [1, None, None]}})
        cases = [Case("stubbed", {"outcome": ["N", "UNDEF", ""]}, stubs),
                 Case("unstubbed", {"outcome": ["E", "ZEMC0E001",
                                                "no module pack on the path and no stub for "
                                                "BuildReply"]})]
        result = Zemtest(self.CaseFile(cases, path=[]))
        self.assertEqual(0, result.status, result.out + result.err)

    def testEachCaseRunsOnAFreshScript(self):
        # the refusal records an error in the script's globals and in the
        # package's; the next case must not see it
        cases = [Case("frozen", {"outcome": ["E", "ACC0002", u"账户已冻结或状态异常"]},
                      {"acct.GetBalance": GOOD_DAY["acct.GetBalance"]},
                      request={"acct_no": "6222000000000002", "amount": 1}),
                 Case("good", {"outcome": ["N", "UNDEF", ""], "steps": [1, 2, 3]},
                      {"acct.GetBalance": GOOD_DAY["acct.GetBalance"]})]
        result = Zemtest(self.CaseFile(cases, packages=["bankpkg.xml"]))
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertLastLine(result, "2 passed, 0 failed")

    # -- coverage --

    def LoopCoverage(self, name="loop.json", *more):
        ok = [1, None, None]
        cases = [
            # step 1 loops through its inline node, step 2 sends the
            # trade back to step 1 once, step 3 gets its value
            {"name": "loops", "trade": "T1", "request": {"k": "x"},
             "stubs": {"svc.Ask": {"answers": [[2, None, None], ok]}, "Again": {"answer": 1},
                       "pkg.Check": {"answers": [True, False]},
                       "svc.Get": {"answer": [1, None, None, [5]]}},
             "expect": {"steps": [1, 2, 1, 2, 3], "response": {"v": 5},
                        "nodes": ["1.1", "1.2", "1.3", "1.2", "1.8", "1.1", "1.2", "1.8",
                                  "3.1", "3.2", "3.3", "3.8"]}},
            # step 1 fails, the get raises: the handler
            {"name": "failures", "trade": "T1",
             "stubs": {"svc.Ask": {"answer": [0, None, None]}, "svc.Get": {"raise": "down"},
                       "svc.Log": {"answer": ok}},
             "expect": {"steps": [1, 3], "nodes": ["1.1", "1.2", "1.9", "3.1", "3.2", "3.3",
                                                  "3.20", "3.9"]}},
        ]
        coverage = self.dir.File("coverage.json", "")
        result = Zemtest(self.CaseFile(cases, name, document="loop.xml"),
                         "--coverage", coverage, *more)
        with open(coverage, "rb") as handle:
            return result, json.loads(handle.read().decode("utf-8"))

    def testCoverageCountsOfASmallDocumentWithLoops(self):
        result, coverage = self.LoopCoverage()
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertEqual(("zemtest-coverage", 1), (coverage["format"], coverage["version"]))
        [document] = coverage["documents"]
        self.assertEqual(("loop.xml", "project"), (document["document"], document["kind"]))
        [trade] = document["trades"]
        hits = {}
        for step in trade["steps"]:
            hits[step["id"]] = step["hits"]
            for item in step["jumps"] + step["nodes"]:
                hits[item["id"]] = item["hits"]
                for jump in item.get("jumps", []):
                    hits[jump["id"]] = jump["hits"]
        # counted by hand from the two paths of the cases
        expected = {
            "t1_s1": 3, "t1_s1__true__t1_s2": 2, "t1_s1__false__t1_s3": 1,
            "t1_s2": 2, "t1_s2__true__t1_s1": 1, "t1_s2__false__t1_s3": 1,
            "t1_s3": 2, "t1_s3_n8__flow__t1_s3_end": 2,
            "t1_s1_n1": 3, "t1_s1_n2": 4, "t1_s1_n3": 1, "t1_s1_n8": 2, "t1_s1_n9": 1,
            "t1_s1_n1__jump__t1_s1_n2": 3, "t1_s1_n2__jump__t1_s1_n9": 1,
            "t1_s1_n2__jump__t1_s1_n8": 2, "t1_s1_n2__jump__t1_s1_n3": 1,
            "t1_s1_n3__jump__t1_s1_n9": 0, "t1_s1_n3__jump__t1_s1_n2": 1,
            "t1_s3_n1": 2, "t1_s3_n2": 2, "t1_s3_n3": 2, "t1_s3_n8": 1, "t1_s3_n9": 1,
            "t1_s3_n20": 1, "t1_s3_n1__jump__t1_s3_n2": 2, "t1_s3_n2__jump__t1_s3_n3": 2,
            "t1_s3_n2__handler__t1_s3_n20": 1, "t1_s3_n3__jump__t1_s3_n9": 0,
            "t1_s3_n3__jump__t1_s3_n8": 1, "t1_s3_n20__jump__t1_s3_n9": 1,
        }
        self.assertEqual(expected, hits)
        self.assertEqual({"steps": [3, 3], "nodes": [11, 11], "jumps": [15, 17]}, trade["summary"])
        # the table, then the jumps never taken with their places
        self.assertIn(u"loop.xml Trade(T1)     3/3   11/11   15/17  88.2%", result.out)
        self.assertIn(u"Jumps never taken:\n"
                      u"  loop.xml:12:11: Trade(T1).Step[1].Node[3] RET0 -> Node[9]\n"
                      u"  loop.xml:22:11: Trade(T1).Step[3].Node[3] RET0 -> Node[9]\n", result.out)

    def testFailUnderAndCombine(self):
        result, _ = self.LoopCoverage("loop.json", "--fail-under", "90")
        self.assertEqual(1, result.status)
        self.assertIn(u"jump coverage 88.2% is under --fail-under 90", result.out)
        self.assertLastLine(result, u"2 passed, 0 failed")
        first = self.dir.File("first.json", "")
        shutil.copy(os.path.join(self.dir.path, "coverage.json"), first)
        combined = os.path.join(self.dir.path, "combined.json")
        result = Zemtest("--combine", combined, first, os.path.join(self.dir.path, "coverage.json"))
        self.assertEqual(0, result.status, result.out + result.err)
        with open(combined, "rb") as handle:
            data = json.loads(handle.read().decode("utf-8"))
        step = data["documents"][0]["trades"][0]["steps"][0]
        self.assertEqual(("t1_s1", 6), (step["id"], step["hits"]))
        self.assertEqual(4, step["jumps"][0]["hits"])

    def Zemflow(self, *args):
        result = Execute([Setting("ZEMFLOW_BINARY")] + list(args), cwd=self.dir.path)
        result.err = result.rawErr.decode("utf-8") if PYTHON3 else result.err.decode("utf-8")
        return result

    def testZemflowPaintsTheCoverage(self):
        result, _ = self.LoopCoverage()
        self.assertEqual(0, result.status, result.out + result.err)
        # (zemflow's words, the SVG file it writes)
        table = [(["--format", "svg", "-o", "loop.svg"], "loop.svg"),
                 (["--format", "svg", "-o", "pictures/"], os.path.join("pictures", "t1.svg"))]
        svg = "{http://www.w3.org/2000/svg}"
        for words, written in table:
            flow = self.Zemflow("--coverage", "coverage.json", "loop.xml", *words)
            self.assertEqual(0, flow.status, flow.err)
            root = ElementTree.parse(os.path.join(self.dir.path, written)).getroot()
            groups = dict((g.get("id"), g) for g in root.iter(svg + "g"))
            # (jump, class, colour, label): taken twice, never taken
            for jump, kind, colour, label in [
                    ("t1_s1_n2__jump__t1_s1_n8", "edge jump covered", "#2e7d32", u"1 \u00d72"),
                    ("t1_s1_n3__jump__t1_s1_n9", "edge jump uncovered", "#d50000",
                     u"0 \u00d70")]:
                edge = groups[jump]
                classes = edge.get("class").split()
                self.assertEqual(kind.split(), classes[:len(kind.split())], written)
                self.assertEqual(colour, edge.find(".//%spath" % svg).get("stroke"), written)
                self.assertEqual(label, edge.find("%stext" % svg).text, written)
            self.assertIn("covered", groups["t1_s1_n3"].get("class").split())
            texts = [text.text for text in root.iter(svg + "text")]
            self.assertIn(u"Coverage: steps 3/3 (100.0%), nodes 11/11 (100.0%), "
                          u"jumps 15/17 (88.2%)", texts, written)

    def testZemflowRefusesCoverageItCannotUse(self):
        self.LoopCoverage()
        self.dir.File("broken.json", '{"format": "zemtest-coverage",\n "version": 1,,}')
        # (coverage file, document, its one line)
        table = [("coverage.json", "zbank.xml",
                  u"zemflow: coverage.json:2:15: counts no Project ZBANK (zbank.xml), only "
                  u"loop.xml\n"),
                 ("broken.json", "loop.xml",
                  u"zemflow: broken.json:2:15: not JSON: syntax error while parsing object key - unexpected ','; expected string literal\n"),
                 ("absent.json", "loop.xml",
                  u"zemflow: cannot read the coverage file absent.json: "
                  u"No such file or directory\n")]
        for coverage, document, line in table:
            flow = self.Zemflow("--coverage", coverage, document, "-o", "out.svg")
            self.assertEqual((2, line), (flow.status, flow.err))
        self.assertFalse(os.path.exists(os.path.join(self.dir.path, "out.svg")))
        with open(os.path.join(self.dir.path, "coverage.json"), "rb") as handle:
            before = handle.read()
        flow = self.Zemflow("--coverage", "coverage.json", "loop.xml", "--format", "svg",
                            "-o", "coverage.json")
        self.assertEqual((2, u"zemflow: OUT coverage.json is the coverage file coverage.json "
                             u"itself; name another OUT with -o\n"), (flow.status, flow.err))
        with open(os.path.join(self.dir.path, "coverage.json"), "rb") as handle:
            self.assertEqual(before, handle.read())

    # -- reports --

    def testJunitXmlReadsBack(self):
        junit = self.dir.File("junit.xml", "")
        cases = [Case("good", {"outcome": ["N", "UNDEF", ""]}),
                 Case(u"bad <one> & \"quoted\"", {"steps": [9]})]
        result = Zemtest(self.CaseFile(cases, "bank.json"), "--junit-xml", junit, "-q")
        self.assertEqual(1, result.status)
        self.assertNotIn(u"PASS good", result.out)
        root = ElementTree.parse(junit).getroot()
        self.assertEqual("testsuites", root.tag)
        [suite] = root.findall("testsuite")
        self.assertEqual(("bank.json", "2", "1", "0"),
                         (suite.get("name"), suite.get("tests"), suite.get("failures"),
                          suite.get("errors")))
        good, bad = suite.findall("testcase")
        self.assertEqual(("good", None), (good.get("name"), good.find("failure")))
        self.assertEqual(u"bad <one> & \"quoted\"", bad.get("name"))
        self.assertEqual(u"steps: expected [9], got [1, 2, 3]", bad.find("failure").get("message"))
        self.assertIn(u"zbank.xml:390:15 Trade(W200).Step[1]", bad.find("failure").text)
        self.assertEqual([], JunitFaults(junit))
        self.assertEqual(("bank", "bank"), (good.get("classname"), bad.get("classname")))

    def testTheSchemaRefusesWhatCiToolsWouldMisread(self):
        # (a report, what xmllint or the class check says of it)
        case = u'<testsuites><testsuite name="s" tests="1">%s</testsuite></testsuites>'
        table = [(case % u'<testcase name="a" time="0.5"/>', None),
                 (case % u'<testcase time="0.5"/>', u"'name' is required"),
                 (case % u'<testcase name="a" time="fast"/>', u"'fast' is not a valid value"),
                 (case % u'<testcase name="a"><system-out/><failure/></testcase>',
                  u"This element is not expected"),
                 (case % u'<testcase name="a" group="g"/>', u"'group' is not allowed"),
                 (case % u'<testcase name="a" classname="a.b"/>', u"classname a.b holds a dot"),
                 (u'<testsuites><testsuite tests="-1" name="s"/></testsuites>',
                  u"'-1' is not a valid value")]
        for text, fault in table:
            faults = JunitFaults(self.dir.File("report.xml", text.encode("utf-8")))
            if fault is None:
                self.assertEqual([], faults)
            else:
                self.assertIn(fault, u"\n".join(faults))

    def testKeywordSelectsCases(self):
        cases = [Case("withdraw one", {}), Case("withdraw two", {}), Case("other", {"steps": [9]})]
        result = Zemtest(self.CaseFile(cases), "-k", "withdraw")
        self.assertEqual(0, result.status, result.out)
        self.assertLastLine(result, "2 passed, 0 failed")
        self.assertNotIn(u"other", result.out)
        path = self.CaseFile(cases)
        nothing = Zemtest(path, "-k", "withdrw")
        self.assertEqual(5, nothing.status, nothing.out + nothing.err)
        self.assertEqual([u"zemtest: -k withdrw selects no case of %s" % path],
                         nothing.err.splitlines())
        self.assertLastLine(nothing, "0 passed, 0 failed")

    def testWhatProductionCannotImportFailsEveryCaseOfItsFile(self):
        for name in ("faults.xml", "modules"):
            source = os.path.join(SOURCE_DIR, "tests", "zemtest", name)
            (shutil.copytree if name == "modules" else shutil.copy)(source, self.dir.path + "/" + name)
        ask = {"svc.Ask": {"answer": [0, None, None]}}
        cases = [{"name": "posts", "trade": "TNM"},
                 {"name": "posts, stubbed", "trade": "TNM",
                  "stubs": {"ledger.Post": {"answer": [1, None, None]}}},
                 {"name": "another trade", "trade": "TLP", "stubs": ask}]
        refused = (u"the script does not import where it is deployed: faults.xml:50:9: "
                   u"Trade(TNM).Step[1].Node[2] imports Post from ledger, which %s lacks"
                   % os.path.join(self.dir.path, "modules", "ledger.py"))
        result = Zemtest(self.CaseFile(cases, document="faults.xml", path=["modules"]), "-q")
        self.assertEqual(1, result.status, result.out + result.err)
        for case in cases:
            self.assertIn(u"FAIL %s\n    %s\n" % (case["name"], refused), result.out)
        # found nowhere, it may exist only in production: a stand-in, named
        result = Zemtest(self.CaseFile(cases[1:], document="faults.xml", path=[]), "-q")
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertEqual([u"Stand-ins for modules found on no path: ledger, pkg, svc",
                          u"2 passed, 0 failed"], result.out.splitlines()[-2:])

    def testAChineseFileNameIsNamedAsItIs(self):
        os.rename(os.path.join(self.dir.path, "zbank.xml"), os.path.join(self.dir.path, u"银行.xml"))
        cases = self.CaseFile([Case("good day", {})], document=u"银行.xml")
        result = Zemtest(cases, "--coverage", Native(os.path.join(self.dir.path, u"无", u"c.json")))
        self.assertEqual(2, result.status, result.out + result.err)
        self.assertEqual([u"zemtest: --coverage %s: no folder %s" % (
            os.path.join(self.dir.path, u"无", u"c.json"), os.path.join(self.dir.path, u"无"))],
            result.err.splitlines())
        result = Zemtest(cases, "--coverage", Native(os.path.join(self.dir.path, u"覆盖.json")))
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertIn(u"银行.xml Trade(W200)", result.out)
        explore = Zemtest("--explore", Native(os.path.join(self.dir.path, u"银行.xml")),
                          "--trade", "Q100", *(["--python", "3"] if FLAVOUR_OPTIONS else []))
        self.assertEqual(0, explore.status, explore.out + explore.err)

    # -- bad input --

    def testBadInputIsOneLineAndStatusTwo(self):
        good = Case("c", {})
        table = [
            ('{"document": "zbank.xml",\n "cases": [}', u"cases.json: not JSON:", u"line 2"),
            ({"document": "zbank.xml", "casse": [good]}, u'the case file has no key "casse"', None),
            ({"document": "zbank.xml", "cases": [dict(good, expct={})]},
             u'case "c": the case has no key "expct"', None),
            ({"document": "zbank.xml", "cases": [Case("c", {"outcom": []})]},
             u'case "c": expect has no key "outcom"', None),
            ({"document": "zbank.xml",
              "cases": [Case("c", {}, {"acct.GetBalance": {"anser": 1}})]},
             u'the stub for acct.GetBalance has no key "anser"', None),
            ({"document": "zbank.xml", "cases": [Case("c", {}, trade="W999")]},
             u'case "c": zbank.xml has no trade W999', None),
            ({"document": "zbank.xml", "cases": [Case("c", {}, {"acct.Nothing": {"answer": 1}})]},
             u'case "c": a stub for acct.Nothing, which the script never calls', None),
            ({"document": "zbank.xml", "cases": [Case("c", {}, {"acct.GetBalanse": {"answer": 1}})]},
             u'case "c": a stub for acct.GetBalanse, which the script never calls: '
             u'did you mean acct.GetBalance?', None),
            ({"document": "zbank.xml", "cases": [Case("c", {"calls": {"acct.GetBalanse": 0}})]},
             u'case "c": expect.calls of acct.GetBalanse, which the script never calls: '
             u'did you mean acct.GetBalance?', None),
            ({"document": "zbank.xml", "cases": [Case("c", {"calls": {"acct.GetBalance": -1}})]},
             u'case "c": expect.calls of acct.GetBalance must be a count, 0 or more', None),
            ({"document": "zbank.xml",
              "cases": [Case("c", {}, {"acct.GetBalance": {"answer": 1, "answers": [1]}})]},
             u"the stub for acct.GetBalance gives both answer and answers; give one", None),
            ({"document": "zbank.xml", "cases": [dict(good, request=[1])]},
             u'case "c": request must be a JSON object', None),
            ({"document": "broken.xml", "cases": [good]}, u"broken.xml does not compile:",
             u"ERROR: CODE="),
            ({"document": "zbank.xml", "options": ["-x"], "cases": [good]},
             u"options take -vt, -p3 and -w WORDS, not -x", None),
            ('{"document": "zbank.xml", "cases": %s}' % ("[" * 1000 + "]" * 1000),
             u"cases.json: nests deeper than 64", None),
            ({"document": "zbank.xml", "cases": [Case(u"\ud800", {})]},
             u'a text holds a lone surrogate ("\\ud800")', None),
            ({"document": u"zb\u0000ank.xml", "cases": [good]},
             u'the path "zb\\u0000ank.xml" holds a NUL', None),
        ]
        with open(os.path.join(EXAMPLES, "zbank.xml"), "rb") as handle:
            self.dir.File("broken.xml", handle.read().replace(b"<Type>2</Type>", b"<Type>99</Type>"))
        for data, piece, other in table:
            text = data if not isinstance(data, dict) else json.dumps(data)
            path = self.dir.File("cases.json", text.encode("utf-8"))
            result = Zemtest(path)
            self.assertEqual(2, result.status, piece + result.out + result.err)
            self.assertEqual(1, result.err.count(u"\n"), result.err)
            self.assertTrue(result.err.startswith(u"zemtest: "), result.err)
            self.assertIn(u"cases.json: ", result.err)
            self.assertIn(piece, result.err)
            if other:
                self.assertIn(other, result.err)
            self.assertNotIn(u"Traceback", result.err)
        notCoverage = self.dir.File("other.json", '{"format": "something else"}')
        for words, line in [(["--frobnicate"], u"unknown option --frobnicate"),
                            (["--fail-under", "most", "x.json"],
                             u"--fail-under takes a percentage from 0 to 100, not most"),
                            (["--fail-under", "150", "x.json"],
                             u"--fail-under takes a percentage from 0 to 100, not 150"),
                            (["--fail-under=-5", "x.json"],
                             u"--fail-under takes a percentage from 0 to 100, not -5"),
                            (["--timeout", "-1", "x.json"], u"--timeout takes seconds, 0 or more"),
                            (["--max-visits", "0", "x.json"],
                             u"--max-visits takes a whole number of at least 1, not 0"),
                            (["--combine", "out.json", notCoverage],
                             u"%s: not a zemtest coverage file" % notCoverage),
                            ([os.path.join(self.dir.path, "none.json")], u"none.json: cannot read"),
                            (["/dev/zero"], u"/dev/zero: not a regular file"),
                            ([self.dir.path], u"%s: not a regular file" % self.dir.path)]:
            result = Zemtest(*words)
            self.assertEqual(2, result.status, result.err)
            self.assertEqual(1, result.err.count(u"\n"), result.err)
            self.assertIn(line, result.err)


if __name__ == "__main__":
    unittest.main()
