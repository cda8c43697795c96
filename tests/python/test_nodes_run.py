# -*- coding: utf-8 -*-
"""Node functions compiled by zemc, run against stub components (scripts
for Python 2.7 under 2.7; with -p3, under Python 3 and under 2.7): every
result code with and without a jump, every fault the generated code
records, inline results of each type, the default exception node installed
by a Type-6 node and cleared by the handler, and debug nodes with their
canned code and results.

Most tests call one node function directly and look at the function it
returns and at the module's error globals; a few run whole trades and
follow the node functions the trampolines call."""

import os
import sys
import unittest

from runtime_support import (Execute, FLAVOUR_OPTIONS, LoadSource, RUNTIME_DIR, ScriptText,
                             Setting, SOURCE_DIR, TempDir)

ZEMC = Setting("ZEMC_BINARY")
CASES = os.path.join(SOURCE_DIR, "tests", "cases")

# Every stub function records its call and answers what the test planned:
# a result list by default, or the planned value, or raises the planned
# exception.
STUB = """
plan = {}
calls = []

def _Reply(name, args, default):
    calls.append((name, args))
    reply = plan.get(name, default)
    if isinstance(reply, Exception):
        raise reply
    return reply
"""
ACCT = STUB + "".join("""
def %s(*args):
    return _Reply("%s", args, [1, None, None])
""" % (name, name) for name in ("Debit", "Fill", "Recover", "Code", "Real"))
RISK = STUB + """
def COMP_Check_ENTRY(__REQ__, __RSP__, __SND__, __RCV__):
    return _Reply("Check", (__REQ__, __RSP__, __SND__, __RCV__), True)
"""


def Compile(case, destination, *flags):
    result = Execute([ZEMC, "-m2", "-s" + os.path.join(CASES, case, "source.xml"),
                      "-d" + destination] + FLAVOUR_OPTIONS + list(flags))
    if not result.out.endswith("ZEMC:OK!\n"):
        raise AssertionError("compile failed:\n" + result.out)
    return destination


class Workspace(object):
    def __init__(self):
        self.temp = TempDir()
        self.every = Compile("nodes-every-type", os.path.join(self.temp.path, "every.py"))
        self.debug = Compile("nodes-debug", os.path.join(self.temp.path, "debug.py"), "-v1")
        self.temp.File("acct.py", ACCT)
        self.temp.File("risk.py", RISK)
        sys.path[:0] = [self.temp.path, RUNTIME_DIR]
        os.environ["ZEMLOG_LEVEL"] = "off"
        import ZEMLogger
        import acct
        import risk
        self.logger = ZEMLogger
        self.stubs = (acct, risk)
        self.loads = 0

    def Load(self, script):
        """A fresh copy of the script, so its globals start as written."""
        self.loads += 1
        return LoadSource("nodes_%d" % self.loads, script)


WORKSPACE = None


def setUpModule():
    global WORKSPACE
    WORKSPACE = Workspace()


def tearDownModule():
    WORKSPACE.temp.Remove()


def Request(**values):
    request = {"__MC__": "NODES", "__TC__": "N100", "__RCVPCK__": "packet",
               "acct": "A1", "key": "kk", "pick": 1, "flag": True}
    request.update(values)
    return request


class NodeTest(unittest.TestCase):
    script = "every"

    def setUp(self):
        self.acct, self.risk = WORKSPACE.stubs
        for stub in WORKSPACE.stubs:
            stub.plan.clear()
            del stub.calls[:]
        self.module = WORKSPACE.Load(getattr(WORKSPACE, self.script))
        self.lines = WORKSPACE.logger.Collect()

    def tearDown(self):
        del WORKSPACE.logger.sinks[:]

    def Node(self, node, step=1, trade="N100"):
        return getattr(self.module, "T%s_STEP%d_NODE%d" % (trade, step, node))

    def Call(self, node, step=1, **request):
        """Runs one node function; the name of the function it returns (or
        the value itself) and the response."""
        response = {}
        result = self.Node(node, step)(Request(**request), response, {}, {})
        if hasattr(result, "__name__"):
            result = result.__name__
        return result, response

    def Error(self):
        m = self.module
        return (m.__RST__, m.__ECD__, m.__MSG__)

    def Path(self):
        """The node functions the step trampolines called, in order."""
        return [text for kind, _, text in self.lines
                if kind == "TRACE" and "_NODE" in text and " " not in text]

    def RunTrade(self, entry="MN100_ENTRY", **request):
        response = {}
        self.assertIs(getattr(self.module, entry)(Request(**request), response), True)
        return response


class ResultCodeTest(NodeTest):
    def testEachCodeTakesItsJumpOrFails(self):
        # Node 3 jumps on codes 0, 1 and 5; the false exit is node 4.
        jumps = {0: "TN100_STEP1_NODE4", 1: "TN100_STEP1_NODE5", 5: "TN100_STEP1_NODE6"}
        for code in range(8):
            self.module = WORKSPACE.Load(WORKSPACE.every)
            self.acct.plan["Debit"] = [code, "C%d" % code, "text %d" % code]
            result, _ = self.Call(3)
            if code in jumps:
                self.assertEqual(result, jumps[code], code)
                self.assertEqual(self.Error(), ("D", "C%d" % code, "text %d" % code))
            else:
                self.assertEqual(result, "TN100_STEP1_NODE4", code)
                self.assertEqual(self.Error(), ("E", "C%d" % code, "text %d" % code))

    def testOutValuesAreAssignedByPositionSkippingEmptyTargets(self):
        self.acct.plan["Debit"] = [1, None, None, [100, 7, 3]]
        result, response = self.Call(3)
        self.assertEqual(result, "TN100_STEP1_NODE5")
        self.assertEqual(response, {"bal": 100, "fee": 3})
        self.assertEqual(self.Error(), ("N", "UNDEF", ""))
        request = self.acct.calls[0][1]
        self.assertEqual(request[1:], ("5", None))
        self.assertEqual(request[0]["acct"], "A1")

    def testFaultsOfTheResultList(self):
        cases = [
            ("no list", "ZEMC0002"),
            ([1, None], "ZEMC0003"),
            ([1, None, None], "ZEMC0004"),
            ([1, None, None, 5], "ZEMC0005"),
            ([1, None, None, [1, 2]], "ZEMC0006"),
            (ValueError("boom"), "ZEMC0E001"),
        ]
        for reply, code in cases:
            self.module = WORKSPACE.Load(WORKSPACE.every)
            self.acct.plan["Debit"] = reply
            result, response = self.Call(3)
            self.assertEqual(result, "TN100_STEP1_NODE4", code)
            self.assertEqual(self.Error()[:2], ("E", code))
            self.assertEqual(response, {}, code)
        self.assertEqual(self.Error()[2], "boom")

    def testMissingValuesOrADiagnosticLeaveTheTargetsAlone(self):
        for reply, error in (([1, None, None, None], ("N", "UNDEF", "")),
                             ([1, "W1", "warn", [9, 9, 9]], ("D", "W1", "warn"))):
            self.module = WORKSPACE.Load(WORKSPACE.every)
            self.acct.plan["Debit"] = reply
            result, response = self.Call(3)
            self.assertEqual(result, "TN100_STEP1_NODE5")
            self.assertEqual(response, {})
            self.assertEqual(self.Error(), error)

    def testNodesWithoutAnyJumpRecordZEMC0009(self):
        for node in (13, 14):
            self.module = WORKSPACE.Load(WORKSPACE.every)
            result, _ = self.Call(node)
            self.assertEqual(result, "TN100_STEP1_NODE4", node)
            self.assertEqual(self.Error(),
                             ("E", "ZEMC0009", ScriptText(u"该组件调用未定义任何逻辑")))

    def testNode0AnswersEveryZeroEntry(self):
        for code, expected in ((0, "TN100_STEP2_NODE0"), (1, "TN100_STEP2_NODE3"),
                               (4, "TN100_STEP2_NODE0"), (7, "TN100_STEP2_NODE0"),
                               (8, "TN100_STEP2_NODE3")):
            self.acct.plan["Code"] = [code, None, None]
            result, _ = self.Call(2, step=2)
            self.assertEqual(result, expected, code)

    def testListCallHandsOverBothLists(self):
        self.acct.plan["Fill"] = [1, None, None]
        result, response = self.Call(5)
        self.assertEqual(result, "TN100_STEP1_NODE7")
        _, args = self.acct.calls[0]
        self.assertEqual(args[2:], (["A1", None], ["name", "kk"]))
        self.assertIs(args[1], response)
        # Code 2 names an empty slot: no jump, the result's own error.
        self.acct.plan["Fill"] = [2, "F2", "full"]
        result, _ = self.Call(5)
        self.assertEqual(result, "TN100_STEP1_NODE4")
        self.assertEqual(self.Error(), ("E", "F2", "full"))


class ComponentAndInlineTest(NodeTest):
    def testComponentCallsJumpOnTheirBooleanResult(self):
        wrong = ("E", "ZEMC0010", ScriptText(u"业务组件返回值不正确"))
        cases = [
            (7, True, "TN100_STEP1_NODE8", None),
            (7, False, "TN100_STEP1_NODE4", None),
            (7, None, "TN100_STEP1_NODE4", wrong),
            (11, True, "TN100_STEP1_NODE6", None),
            (11, False, "TN100_STEP1_NODE4", wrong),
            (12, False, "TN100_STEP1_NODE4", None),
            (12, None, "TN100_STEP1_NODE4", None),
            (12, True, "TN100_STEP1_NODE4", wrong),
        ]
        for node, answer, expected, error in cases:
            self.module = WORKSPACE.Load(WORKSPACE.every)
            self.risk.plan["Check"] = answer
            result, _ = self.Call(node)
            self.assertEqual(result, expected, (node, answer))
            self.assertEqual(self.Error(), error or ("N", "UNDEF", ""), (node, answer))

    def testComponentGetsTheFourDictionaries(self):
        self.Call(7)
        request, response, send, receive = self.risk.calls[0][1]
        self.assertEqual(request["acct"], "A1")
        self.assertEqual((response, send, receive), ({}, {}, {}))

    def testInlineResultsOfEachType(self):
        cases = [(2, "TN100_STEP1_NODE9"), (0, "TN100_STEP1_NODE4"),
                 (-1, "TN100_STEP1_NODE4"), (True, "TN100_STEP1_NODE9"),
                 (False, "TN100_STEP1_NODE4"), ("yes", "TN100_STEP1_NODE4")]
        for pick, expected in cases:
            result, _ = self.Call(8, pick=pick)
            self.assertEqual(result, expected, pick)
        traces = [text for kind, _, text in self.lines if kind == "TRACE"]
        self.assertEqual(traces.count(ScriptText(u"内嵌函数必须返回布尔值")), 1)

    def testExceptionInTheInlineFunctionGoesToTheTargetOfCode0(self):
        response = {}
        request = Request()
        del request["pick"]
        result = self.Node(8)(request, response, {}, {})
        self.assertEqual(result.__name__, "TN100_STEP1_NODE4")
        self.assertEqual(self.Error()[:2], ("E", "ZEMC0E001"))

    def testJumpToANodeWithoutFunctionFailsInsideTheNode(self):
        # Node 10 is of Type 8: code 0 of node 9 names a function that was
        # never written.
        result, _ = self.Call(9, flag=False)
        self.assertEqual(result, "TN100_STEP1_NODE4")
        self.assertEqual(self.Error()[:2], ("E", "ZEMC0E001"))
        self.assertIn("TN100_STEP1_NODE10", self.Error()[2])


class DelegationTest(NodeTest):
    def testDelegatedNodeCatchesFailuresUntilTheHandlerRuns(self):
        self.assertEqual(self.Call(2)[0], "TN100_STEP1_NODE3")
        self.assertIs(self.module.__EXCP__, self.Node(20))
        self.acct.plan["Debit"] = "no list"
        self.assertEqual(self.Call(3)[0], "TN100_STEP1_NODE20")
        # The handler clears the delegation first.
        self.assertEqual(self.Call(20)[0], "TN100_STEP1_NODE6")
        self.assertIs(self.module.__EXCP__, None)
        self.assertEqual(self.Call(3)[0], "TN100_STEP1_NODE4")

    def testFailureInTheHandlerDoesNotLeadBackToIt(self):
        self.Call(2)
        self.acct.plan["Recover"] = ValueError("again")
        self.assertEqual(self.Call(20)[0], "TN100_STEP1_NODE4")
        self.assertEqual(self.Error(), ("E", "ZEMC0E001", "again"))


class TradeRunTest(NodeTest):
    def testTradeRunsThroughEveryKindOfNode(self):
        self.acct.plan["Debit"] = [1, None, None, [100, 7, 3]]
        response = self.RunTrade()
        self.assertEqual(self.Path(), [
            "TN100_STEP1_NODE1", "TN100_STEP1_NODE2", "TN100_STEP1_NODE3",
            "TN100_STEP1_NODE5", "TN100_STEP1_NODE7", "TN100_STEP1_NODE8",
            "TN100_STEP1_NODE9", "TN100_STEP1_NODE6",
            "TN100_STEP2_NODE1", "TN100_STEP2_NODE2", "TN100_STEP2_NODE3"])
        self.assertEqual((response["bal"], response["fee"]), (100, 3))
        self.assertEqual([name for name, _ in self.acct.calls], ["Debit", "Fill", "Code"])

    def testFailureInsideTheStepGoesToTheDelegatedHandler(self):
        self.acct.plan["Debit"] = [1, None, None, [1, 2, 3]]
        self.acct.plan["Fill"] = ValueError("broken")
        self.RunTrade()
        self.assertEqual(self.Path(), [
            "TN100_STEP1_NODE1", "TN100_STEP1_NODE2", "TN100_STEP1_NODE3",
            "TN100_STEP1_NODE5", "TN100_STEP1_NODE20", "TN100_STEP1_NODE6",
            "TN100_STEP2_NODE1", "TN100_STEP2_NODE2", "TN100_STEP2_NODE3"])
        self.assertEqual(self.Error(), ("E", "ZEMC0E001", "broken"))

    def testFailingHandlerEndsTheStepThroughTheFalseExit(self):
        self.acct.plan["Debit"] = [1, None, None, [1, 2, 3]]
        self.acct.plan["Fill"] = ValueError("broken")
        self.acct.plan["Recover"] = [0, "R0", "gave up"]
        self.RunTrade()
        self.assertEqual(self.Path()[-2:], ["TN100_STEP1_NODE20", "TN100_STEP1_NODE4"])
        # Step 1 ended False and has no false jump: step 2 never runs.
        self.assertNotIn("Code", [name for name, _ in self.acct.calls])


class DebugNodeTest(NodeTest):
    script = "debug"

    def testDebugNodesRunTheirCodeAndTakeTheirCannedResults(self):
        response = self.RunTrade("MD100_ENTRY")
        self.assertEqual(self.Path(), [
            "TD100_STEP1_NODE1", "TD100_STEP1_NODE2", "TD100_STEP1_NODE3",
            "TD100_STEP1_NODE5", "TD100_STEP1_NODE6", "TD100_STEP1_NODE7"])
        self.assertEqual([response.get(k) for k in ("src", "bal", "p", "q", "x")],
                         ["debug", 100, 1, 2, None])
        self.assertEqual(self.Error(), ("D", "ZEMCDEBUG", ScriptText(u"没有DEBUG返回定义")))
        self.assertEqual(self.acct.calls, [])
        self.assertEqual(self.risk.calls, [])


if __name__ == "__main__":
    unittest.main()
