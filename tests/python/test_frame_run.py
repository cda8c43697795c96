# -*- coding: utf-8 -*-
"""A project of referencing steps, compiled by zemc, loads (under Python
2.7; with -p3, under Python 3 and under 2.7) and runs its trades against stub components and the logger: the request
check, the step jumps, a jump to a missing step, exceptions in a component,
the response check, and the built-in helpers the script defines."""

import os
import py_compile
import re
import sys
import unittest

from runtime_support import (Execute, FLAVOUR_OPTIONS, LoadSource, RUNTIME_DIR, ScriptText,
                             Setting, SOURCE_DIR, TempDir)

ZEMC = Setting("ZEMC_BINARY")
CASE = os.path.join(SOURCE_DIR, "tests", "cases", "frame-reference-steps")
STAMP = re.compile(br"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}")

# Every component entry records its call and answers what the test planned:
# True by default, or the planned value, or the planned exception raised.
STUB = """
plan = {}
calls = []
replies = {}

def _Answer(name, rsp):
    calls.append(name)
    if name in replies:
        rsp["__SNDPCK__"] = replies[name]
    outcome = plan.get(name, True)
    if isinstance(outcome, Exception):
        raise outcome
    return outcome
"""
ENTRY = """
def COMP_%(name)s_ENTRY(__REQ__,__RSP__,__SND__,__RCV__):
    return _Answer("%(name)s", __RSP__)
"""


def Stub(*names):
    return STUB + "".join(ENTRY % {"name": name} for name in names)


def CompileCase(destination, *flags):
    result = Execute([ZEMC, "-m2", "-s" + os.path.join(CASE, "source.xml"),
                      "-d" + destination] + FLAVOUR_OPTIONS + list(flags))
    if not result.out.endswith("ZEMC:OK!\n"):
        raise AssertionError("compile failed:\n" + result.out)
    return destination


class Workspace(object):
    """The compiled script, the stub components and the logger on sys.path."""

    def __init__(self):
        self.temp = TempDir()
        self.script = CompileCase(os.path.join(self.temp.path, "bank.py"))
        self.temp.File("acct.py", Stub("Check", "Load", "Finish"))
        self.temp.File("pay.py", Stub("Run"))
        sys.path[:0] = [self.temp.path, RUNTIME_DIR]
        os.environ["ZEMLOG_LEVEL"] = "off"
        import ZEMLogger
        self.logger = ZEMLogger
        self.loads = 0

    def Load(self):
        """A fresh copy of the script, so its globals start as written."""
        self.loads += 1
        return LoadSource("bank_%d" % self.loads, self.script)


WORKSPACE = None


def setUpModule():
    global WORKSPACE
    WORKSPACE = Workspace()


def tearDownModule():
    WORKSPACE.temp.Remove()


def Request(**changes):
    request = {"__MC__": "BANK", "__TC__": "Q100", "__RCVPCK__": "packet"}
    for key, value in changes.items():
        if value is None:
            del request[key]
        else:
            request[key] = value
    return request


class TradeRunTest(unittest.TestCase):
    def setUp(self):
        import acct
        import pay
        self.acct = acct
        self.pay = pay
        for stub in (acct, pay):
            stub.plan.clear()
            stub.replies.clear()
            del stub.calls[:]
        self.module = WORKSPACE.Load()
        self.lines = WORKSPACE.logger.Collect()

    def tearDown(self):
        del WORKSPACE.logger.sinks[:]

    def Global(self, name):
        return getattr(self.module, name)

    def Run(self, request=None, trade="MQ100_ENTRY"):
        request = Request() if request is None else request
        response = {}
        self.assertIs(getattr(self.module, trade)(request, response), True)
        return request, response

    def testMissingRequestKeyEndsBeforeAnyStep(self):
        cases = [("__MC__", "NO__MC__", False), ("__TC__", "NO__TC__", False),
                 ("__RCVPCK__", "NORCVPCK", True)]
        for key, code, toldInResponse in cases:
            self.module = WORKSPACE.Load()
            _, response = self.Run(Request(**{key: None}))
            self.assertEqual(self.acct.calls, [], key)
            self.assertEqual(self.Global("__RST__"), "E")
            self.assertEqual(self.Global("__ECD__"), code)
            self.assertEqual(self.Global("__MSG__"),
                             ScriptText(u"交易流程文件必须运行在ZEM V2.31之上"))
            # The response check does not run; only the last two checks
            # tell the response.
            expected = {"__MSG__": ScriptText(u"交易流程文件必须运行在ZEM V2.31之上")} \
                if toldInResponse else {}
            self.assertEqual(response, expected, key)

    def testTrueJumpsRunEveryStep(self):
        request, _ = self.Run()
        self.assertEqual(self.acct.calls, ["Check", "Load", "Finish"])
        self.assertEqual(request["__VER__"], "2.31")

    def testFalseJumpSkipsToItsTarget(self):
        self.acct.plan["Check"] = False
        self.Run()
        self.assertEqual(self.acct.calls, ["Check", "Finish"])

    def testOnlyTrueItselfTakesTheTrueJump(self):
        self.acct.plan["Check"] = 1
        self.Run()
        self.assertEqual(self.acct.calls, ["Check", "Finish"])

    def testJumpToAMissingStepEndsTheTradeNormally(self):
        self.acct.plan["Load"] = False
        _, response = self.Run()
        self.assertEqual(self.acct.calls, ["Check", "Load"])
        self.assertEqual(response["__ECD__"], "RTM0E103")

    def testResponseWithoutPacketIsAnError(self):
        _, response = self.Run()
        self.assertEqual(response, {"__RST__": "E", "__ECD__": "RTM0E103",
                                    "__MSG__": ScriptText(u"没有返回包变量"),
                                    "__SNDPCK__": ""})

    def testResponseWithPacketCarriesTheGlobalError(self):
        self.acct.replies["Finish"] = "reply"
        _, response = self.Run()
        self.assertEqual(response, {"__RST__": "N", "__ECD__": "UNDEF",
                                    "__MSG__": "", "__SNDPCK__": "reply"})

    def testComponentExceptionIsRecordedAndEndsTheSteps(self):
        self.acct.replies["Check"] = "partial"
        self.acct.plan["Check"] = ValueError("boom")
        _, response = self.Run()
        self.assertEqual(self.acct.calls, ["Check"])
        self.assertEqual(response, {"__RST__": "E", "__ECD__": "ZEMC0E001",
                                    "__MSG__": "boom", "__SNDPCK__": "partial"})

    def testInitialisationClearsTheAsynchronousKeys(self):
        response = {"__ASYNC__": True, "__AMC__": "A", "__ATC__": "T", "kept": 1}
        self.module.ZEMC_Builtin_TradeInitialize({}, response)
        self.assertEqual(response, {"kept": 1})

    def testTradeOfAnotherSegmentRunsItsOneStep(self):
        self.pay.plan["Run"] = False
        self.Run(trade="MP300_ENTRY")
        self.assertEqual(self.pay.calls, ["Run"])
        self.assertEqual(self.acct.calls, [])

    def testTradeWithoutStepsHasNoEntry(self):
        self.assertFalse(hasattr(self.module, "MQ200_ENTRY"))

    def testLogTellsTheStoryOfTheTrade(self):
        self.acct.plan["Check"] = False
        self.Run()
        debug = [text for kind, _, text in self.lines if kind == "DEBUG"]
        self.assertEqual(debug, [ScriptText(u"开始交易 Q100:query balance"),
                                 ScriptText(u"步骤 5 功能 check account"),
                                 ScriptText(u"步骤 9 功能 finish"),
                                 ScriptText(u"结束交易 Q100")])
        trace = [text for kind, _, text in self.lines if kind == "TRACE"]
        self.assertIn(ScriptText(u"调用业务流程步骤 TQ100_STEP5_IMPL"), trace)
        self.assertIn(ScriptText(u"调用业务流程步骤 TQ100_STEP9_IMPL"), trace)

    def testInlineFunctionsAreCopiedAsWritten(self):
        response = {}
        self.assertIs(self.module.INLINE_Greet({}, response), True)
        self.assertEqual(response, {"greeting": "hello"})
        self.assertEqual(self.module.INLINE_Count({}, {}), 1)


class BuiltinTest(unittest.TestCase):
    """The helpers answer as their texts say; their names are filled in
    where one calls another."""

    def setUp(self):
        self.m = WORKSPACE.Load()
        self.lines = WORKSPACE.logger.Collect()

    def tearDown(self):
        del WORKSPACE.logger.sinks[:]

    def testObject2StrRendersNestedValues(self):
        text = self.m.ZEMC_Builtin_Object2Str({"a": [1, "x", (2, {"b": None})]})
        self.assertEqual(text, "{'a': [1,'x',(2,{'b': None})]}")

    def testLoggerTraceVarUsesObject2Str(self):
        self.assertIs(self.m.ZEMC_Builtin_LoggerTraceVar("v", ["q"]), True)
        self.assertIn(("TRACE", "v=['q']"),
                      [(kind, text) for kind, _, text in self.lines])

    def testVirtualComponents(self):
        m = self.m
        cases = [
            (m.ZEMC_Builtin_BoolFrame(True), [1, None, None]),
            (m.ZEMC_Builtin_BoolFrame(3), [1, None, None]),
            (m.ZEMC_Builtin_BoolFrame(0), [0, None, None]),
            (m.ZEMC_Builtin_BoolFrame("yes"), [0, None, None]),
            (m.ZEMC_Builtin_DefaultErrorHolder(), [1, None, None]),
            (m.ZEMC_Builtin_SwitchCaseFrame("c", "a", "b", "c", "c", 0, 0, 0),
             [3, None, None]),
            (m.ZEMC_Builtin_SwitchCaseFrame("z", "a", "b", "c", 0, 0, 0, 0),
             [0, None, None]),
            (m.ZEMC_Builtin_SetValueToContext([], "k", 1)[:2], [0, "ZEMC0E900"]),
            (m.ZEMC_Builtin_SetValueToContext({}, 5, 1)[:2], [0, "ZEMC0E901"]),
            (m.ZEMC_Builtin_SwitchToAsyncMode({}, "A", 7)[:2], [0, "ZEMC0E901"]),
        ]
        for answer, expected in cases:
            self.assertEqual(answer, expected)

    def testContextAndAsyncComponentsFillTheDictionary(self):
        context = {}
        self.assertEqual(self.m.ZEMC_Builtin_SetValueToContext(context, "k", 9),
                         [1, None, None])
        self.assertEqual(self.m.ZEMC_Builtin_SwitchToAsyncMode(context, "A", "T"),
                         [1, None, None])
        self.assertEqual(context, {"k": 9, "__ASYNC__": True, "__AMC__": "A",
                                   "__ATC__": "T"})

    def testGlobalErrorRoundTrip(self):
        self.assertEqual(self.m.ZEMC_Builtin_SetErrorToGlobal("D", "C1", "text"),
                         [1, None, None])
        target = {}
        self.assertEqual(
            self.m.ZEMC_Builtin_GetGlobalErrorToDict(target, "t", "c", "m"),
            [1, None, None])
        self.assertEqual(target, {"t": "D", "c": "C1", "m": "text"})

    def testDefaultExceptNode(self):
        self.assertEqual(self.m.ZEMC_Builtin_GetDefaultExceptNode("fallback"),
                         "fallback")
        self.m.ZEMC_Builtin_SetDefaultExceptNode(len)
        self.assertIs(self.m.ZEMC_Builtin_GetDefaultExceptNode("fallback"), len)


class ScriptTextTest(unittest.TestCase):
    def testScriptsCompileInBothModes(self):
        for flags in ([], ["-vt"]):
            path = CompileCase(os.path.join(WORKSPACE.temp.path,
                                            "check%d.py" % len(flags)), *flags)
            py_compile.compile(path, doraise=True)

    def testVirtualModeChangesOnlyTheHeadsDashedLine(self):
        texts = []
        for flags in ([], ["-vt"]):
            path = CompileCase(os.path.join(WORKSPACE.temp.path,
                                            "mode%d.py" % len(flags)), *flags)
            with open(path, "rb") as handle:
                texts.append(STAMP.sub(b"TIME", handle.read()).split(b"\n"))
        normal, virtual = texts
        self.assertEqual(len(normal), len(virtual))
        differing = [i for i in range(len(normal)) if normal[i] != virtual[i]]
        self.assertEqual(differing, [2])
        self.assertEqual(normal[2], b"-" * 64)
        self.assertEqual(virtual[2],
                         u"--------------------- 这是 DEBUG 编译模式 ----------------------"
                         .encode("gbk"))

    def testLinesEndWithLineFeedAlone(self):
        with open(WORKSPACE.script, "rb") as handle:
            data = handle.read()
        self.assertNotIn(b"\r", data)
        self.assertTrue(data.endswith(b"    return True;\n"))


if __name__ == "__main__":
    unittest.main()
