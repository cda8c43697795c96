# -*- coding: utf-8 -*-
"""zemtest --python both as a user runs it: a -p3 script whose inline
function means one thing under Python 2.7 and another under Python 3 is
reported case by case (path, response, outcome, calls), the JUnit XML and
the coverage of both runs following; code both read alike reports nothing;
a script Python cannot import is named at the document's element and the
line of the user's code; a bad --python value is one line. The scripts run
under the Python 2.7 and the Python 3 zemtest finds, whichever interpreter
runs the test."""

import binascii
import json
import os
import unittest
import xml.etree.ElementTree as ElementTree

import test_zemtest
from runtime_support import Execute, Setting, TempDir

# One trade: an inline function decides whether svc.Log is called (node 3)
# or the trade fails (node 9); node 3 hands svc.Log an argument expression.
DOCUMENT = u"""<?xml version="1.0" encoding="GBK"?>
<Project><Name>BOTH</Name><Desp>both</Desp><Author>a</Author><CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>
<Segments><Total>1</Total><Segment><Name>S</Name><Desp>s</Desp>
  <PyFunctions><Total>1</Total><PyFunction><Name>Decide</Name><Desp>decide</Desp><CreateDate>c</CreateDate><ModifyDate>m</ModifyDate>
      <Data>%(data)s</Data></PyFunction></PyFunctions>
  <TFDS><Total>1</Total>
    <Trade><Name>T1</Name><Desp>decide</Desp><CreateDate>c</CreateDate><ModifyDate>m</ModifyDate><RefDicts><Total>0</Total></RefDicts>
    <Regulation><Steps><Total>1</Total>
      <Step><Id>1</Id><Desp>decide</Desp><Quote>0</Quote><RefImpl>none</RefImpl><True>0</True><False>0</False>
        <Implementation><Usage>1</Usage><Nodes><NodeTotal>5</NodeTotal>
          <Node><Id>1</Id><Desp>start</Desp><Target>start</Target><Type>2</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug><InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs><Logic><Total>1</Total><RET1>2</RET1></Logic></Node>
          <Node><Id>2</Id><Desp>decide</Desp><Target>Decide</Target><Type>5</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug><InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs><Logic><Total>2</Total><RET0>9</RET0><RET1>3</RET1></Logic></Node>
          <Node><Id>3</Id><Desp>log</Desp><Target>svc.Log</Target><Type>1</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug><InArgs><Total>1</Total>
            <Arg>%(arg)s</Arg></InArgs><OutArgs><Total>0</Total></OutArgs><Logic><Total>1</Total><RET1>8</RET1></Logic></Node>
          <Node><Id>8</Id><Desp>done</Desp><Target>end</Target><Type>3</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug><InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs><Logic><Total>0</Total></Logic></Node>
          <Node><Id>9</Id><Desp>failed</Desp><Target>end</Target><Type>4</Type><Level>0</Level><Style>0</Style><IsDebug>0</IsDebug><InArgs><Total>0</Total></InArgs><OutArgs><Total>0</Total></OutArgs><Logic><Total>0</Total></Logic></Node>
        </Nodes></Implementation></Step>
    </Steps></Regulation></Trade>
  </TFDS></Segment></Segments></Project>
"""

HEAD = u"def INLINE_Decide(__REQ__,__RSP__):\n"
# round() rounds half to even under Python 3 only, the future imports
# notwithstanding: 2.7 stores 3.0 and calls svc.Log, 3 stores 2 and fails.
ROUNDING = HEAD + u'    __RSP__["x"] = round(2.5)\n    return int(__RSP__["x"]) - 2\n'
# What both read alike, / included (the future import divides truly under both).
ALIKE = HEAD + u'    __RSP__["x"] = 7 / 2\n    return 1\n'
LOG = {"svc.Log": {"answer": [1, None, None]}}


class BothTest(unittest.TestCase):
    def setUp(self):
        self.dir = TempDir()

    def tearDown(self):
        self.dir.Remove()

    def Document(self, code, arg=u'"log"'):
        data = binascii.hexlify(code.encode("gbk")).decode("ascii").upper()
        text = DOCUMENT % {"data": data, "arg": arg.replace(u"<", u"&lt;")}
        return self.dir.File("both.xml", text), text

    def Place(self, text, start):
        """file:line:column of where `start` first begins in the document."""
        offset = text.index(start)
        return "both.xml:%d:%d" % (text.count(u"\n", 0, offset) + 1,
                                   offset - text.rfind(u"\n", 0, offset))

    def CaseFile(self, cases):
        return self.dir.File("cases.json", json.dumps({"document": "both.xml", "cases": cases}))

    def Run(self, code, cases, *options, **document):
        _, text = self.Document(code, **document)
        result = test_zemtest.Zemtest(*(["--python", "both"] + list(options)
                                        + [self.CaseFile(cases)]))
        return result, text

    def testAPlantedDifferenceIsReportedPerCase(self):
        junit = os.path.join(self.dir.path, "junit.xml")
        coverage = os.path.join(self.dir.path, "coverage.json")
        result, text = self.Run(ROUNDING, [
            {"name": "rounding", "trade": "T1", "stubs": LOG},
            {"name": "rounding expected", "trade": "T1", "stubs": LOG,
             "expect": {"calls": {"svc.Log": 1}}}],
            "--junit-xml", junit, "--coverage", coverage)
        self.assertEqual(1, result.status, result.out + result.err)
        def Node(number):
            return "Trade(T1).Step[1].Node[%d] (%s)" % (
                number, self.Place(text, u"<Node><Id>%d</Id>" % number))
        for line in [
                u"DIFF rounding: path: after %s 2.7 went to %s, 3 to %s"
                % (Node(2), Node(3), Node(9)),
                u'DIFF rounding: response["x"]: 2.7 gave 3.0, 3 gave 2',
                u"DIFF rounding: calls of svc.Log: 2.7 made 1, 3 made 0",
                u"FAIL rounding",
                u"    under 3: calls of svc.Log: expected 1, got 0"]:
            self.assertIn(line + u"\n", result.out, result.out)
        self.assertEqual(u"0 passed, 2 failed", result.out.splitlines()[-1])
        failures = ElementTree.parse(junit).getroot().findall(".//failure")
        self.assertEqual(2, len(failures))
        self.assertEqual([], test_zemtest.JunitFaults(junit))
        self.assertTrue(failures[0].get("message").startswith("path: after Trade(T1)"),
                        failures[0].get("message"))
        with open(coverage) as handle:
            trade = json.load(handle)["documents"][0]["trades"][0]
        # one case took the true exit under 2.7 and the false one under 3
        taken = dict((node["node"], node["hits"]) for node in trade["steps"][0]["nodes"])
        self.assertTrue(taken[8] and taken[9], taken)

    def testRunsThatAgreeReportNothing(self):
        result, _ = self.Run(ALIKE, [{"name": "alike", "trade": "T1", "stubs": LOG,
                                      "expect": {"response": {"x": 3.5},
                                                 "calls": {"svc.Log": 1}}}])
        self.assertEqual(0, result.status, result.out + result.err)
        self.assertNotIn(u"DIFF", result.out)
        self.assertIn(u"PASS alike\n", result.out)
        self.assertEqual(u"1 passed, 0 failed", result.out.splitlines()[-1])

    def testAScriptPythonCannotImportIsNamedAtTheDocument(self):
        # (inline function, argument, what the error line holds, not held)
        table = [
            (HEAD + u'    x = 1\n    print "x", x\n    return 1\n', u'"log"',
             [u"under Python 2.7: %(data)s: PyFunction Decide line 3: SyntaxError",
              u"under Python 3: %(data)s: PyFunction Decide line 3: SyntaxError"], []),
            (HEAD + u"    if 1:\n        x = 1\n\treturn x\n", u'"log"',
             [u"under Python 3: %(data)s: PyFunction Decide line 4: TabError"],
             [u"under Python 2.7"]),
            (ALIKE, u'1 <> 2',
             [u"under Python 3: %(arg)s: Trade(T1).Step[1].Node[3].InArg[0] line 1: "
              u"SyntaxError"],
             [u"under Python 2.7"]),
        ]
        for code, arg, held, absent in table:
            result, text = self.Run(code, [{"name": "any", "trade": "T1", "stubs": LOG}],
                                    arg=arg)
            places = {"data": self.Place(text, u"<Data>"),
                      "arg": self.Place(text, u"<Arg>")}
            self.assertEqual(2, result.status, (code, result.out, result.err))
            error = [line for line in result.out.splitlines() if line.startswith(u"ERROR ")]
            self.assertEqual(1, len(error), result.out)
            for part in held:
                self.assertIn(part % places, error[0], code)
            for part in absent:
                self.assertNotIn(part, error[0], code)
            self.assertNotIn(u"Traceback", result.out + result.err)

    def testATracebackInAnInlineFunctionNamesItsDocumentLine(self):
        # SystemExit passes the node's handler and leaves the trade
        _, text = self.Document(HEAD + u'    x = 1\n    raise SystemExit("out")\n')
        cases = self.dir.File("exits.json", json.dumps({
            "document": "both.xml", "options": ["-p3"],
            "cases": [{"name": "exits", "trade": "T1", "stubs": LOG}]}))
        result = test_zemtest.Zemtest(cases)
        self.assertEqual(1, result.status, result.out + result.err)
        data = self.Place(text, u"<Data>").rsplit(u":", 1)[0]  # hex code: one line
        self.assertIn(u"  %s: PyFunction Decide line 3 (both.py line " % data, result.out)
        self.assertIn(u"in INLINE_Decide)\n", result.out)

    def testABadPythonValueIsOneLine(self):
        for value in ("4", "2", "Both"):
            result = test_zemtest.Zemtest("--python", value, self.CaseFile([]))
            self.assertEqual(2, result.status, result.out + result.err)
            self.assertEqual(u"", result.out)
            self.assertEqual([u"zemtest: --python takes 3 (documents compiled with -p3 as well) "
                              u"or both (compiled with -p3, run under Python 2.7 and 3, compared), "
                              u"not %s" % value], result.err.splitlines())

    def testAScriptCompiledWithoutP3IsOneLine(self):
        document, _ = self.Document(ALIKE)
        script = os.path.join(self.dir.path, "both.py")
        Execute([Setting("ZEMC_BINARY"), "-m2", "-s", document, "-d", script])
        cases = self.dir.File("script.json", json.dumps({
            "script": "both.py", "cases": [{"name": "any", "trade": "T1"}]}))
        result = test_zemtest.Zemtest("--python", "both", cases)
        self.assertEqual(2, result.status, result.out + result.err)
        self.assertEqual([u"zemtest: %s: --python both runs scripts compiled with -p3, and "
                          u"both.py is not" % cases], result.err.splitlines())


if __name__ == "__main__":
    unittest.main()
