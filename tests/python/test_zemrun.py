# -*- coding: utf-8 -*-
"""zemrun.py against small hand-written modules shaped like compiled scripts,
under Python 2.7 and 3."""

import os
import unittest

from runtime_support import PYTHON3, TempDir, Zemrun

# A stand-in for a compiled Project/Package script: GBK text, the logger
# imports and the four globals a compiled script defines.
SCRIPT = u'''# -*- coding: gbk -*-
from types import FunctionType;
from ZEMLogger import LoggerDebug as ZEMLoggerDebug;
from ZEMLogger import LoggerTrace as ZEMLoggerTrace;
__EXCP__ = None;
__ECD__ = "UNDEF";
__MSG__ = "";
__RST__ = "N";

def MQ100_ENTRY(__REQ__,__RSP__):
    global __RST__, __ECD__, __MSG__
    ZEMLoggerDebug("开始交易 Q100");
    ZEMLoggerTrace("调用业务流程步骤 TQ100_STEP1_IMPL");
    __RSP__["name"] = "张三";
    __RSP__["request"] = dict(__REQ__);
    __RSP__["types"] = sorted([type(v).__name__ for v in __REQ__.values()]);
    __RSP__["memo_is_text"] = isinstance(__REQ__.get("memo"), type("取现"));
    __RST__, __ECD__, __MSG__ = "E", "ACC0001", "账户不存在";
    ZEMLoggerDebug("结束交易 Q100");
    return True;

def MBOOM_ENTRY(__REQ__,__RSP__):
    __RSP__["before"] = 1;
    raise ValueError("boom\\nsecond line");

def COMP_Check_ENTRY(__REQ__,__RSP__,__SND__,__RCV__):
    __SND__["sent"] = __RCV__.get("got");
    __RSP__["checked"] = "是";
    return False;
'''.encode("gbk")

ACCOUNT = "6222000000000001"


class ZemrunTest(unittest.TestCase):
    def setUp(self):
        self.dir = TempDir()
        self.script = self.dir.File("bank.py", SCRIPT)

    def tearDown(self):
        self.dir.Remove()

    def assertOneLineError(self, result, status, *fragments):
        self.assertEqual(status, result.status, result.err)
        self.assertEqual("", result.out)
        self.assertTrue(result.err.startswith("zemrun: "), result.err)
        self.assertEqual(1, result.err.count("\n"), result.err)
        self.assertTrue(result.err.endswith("\n"), result.err)
        for fragment in fragments:
            self.assertIn(fragment, result.err)

    def testTradeRunPrintsResponseAndGlobalErrorAsAscii(self):
        result = Zemrun(self.script, "Q100", "--req", '{"acct_no": "%s", "memo": "取现"}' % ACCOUNT)
        self.assertEqual(0, result.status, result.err)
        self.assertEqual("", result.err)  # the logger stays quiet unless asked
        result.raw.decode("ascii")
        output = result.Json()
        self.assertEqual("Q100", output["trade"])
        self.assertIs(True, output["result"])
        self.assertEqual({"__RST__": "E", "__ECD__": "ACC0001", "__MSG__": u"账户不存在"},
                         output["error"])
        response = output["response"]
        self.assertEqual(u"张三", response["name"])
        # the request reaches the script as the script's own texts are
        # (GBK byte strings under Python 2, str under Python 3), the entry
        # function's keys filled in
        self.assertEqual(["str"] * 6, response["types"])
        self.assertIs(True, response["memo_is_text"])
        self.assertEqual({"acct_no": ACCOUNT, "memo": u"取现", "__MC__": "ZEMRUN",
                          "__TC__": "Q100", "__RCVPCK__": "", "__VER__": "2.31"},
                         response["request"])
        self.assertNotIn("trace", output)

    def testGivenRequestKeysAndResponseAreKept(self):
        result = Zemrun(self.script, "Q100", "--req", '{"__TC__": "X9", "__MC__": "BANK"}',
                        "--rsp", '{"seed": 7}')
        self.assertEqual(0, result.status, result.err)
        response = result.Json()["response"]
        self.assertEqual("X9", response["request"]["__TC__"])
        self.assertEqual("BANK", response["request"]["__MC__"])
        self.assertEqual(7, response["seed"])

    def testTraceListsTheLoggerLinesInOrder(self):
        result = Zemrun(self.script, "Q100", "--trace")
        self.assertEqual(0, result.status, result.err)
        self.assertEqual([u"DEBUG 开始交易 Q100", u"TRACE 调用业务流程步骤 TQ100_STEP1_IMPL",
                          u"DEBUG 结束交易 Q100"], result.Json()["trace"])

    def testTraceWorksWithALoggerWithoutSinks(self):
        self.dir.File("ZEMLogger.py", "def LoggerDebug(text):\n    pass\n"
                                      "def LoggerTrace(text):\n    pass\n")
        result = Zemrun(self.script, "Q100", "--trace")
        self.assertEqual(0, result.status, result.err)
        self.assertEqual(3, len(result.Json()["trace"]))

    def testEncodingOptionWritesReadableText(self):
        result = Zemrun(self.script, "Q100", "--encoding", "utf-8")
        self.assertEqual(0, result.status, result.err)
        self.assertIn(u"张三".encode("utf-8"), result.raw)

    def testComponentRunPrintsResultAndDictionaries(self):
        result = Zemrun(self.script, "--component", "Check", "--rcv", '{"got": "ok"}')
        self.assertEqual(0, result.status, result.err)
        output = result.Json()
        self.assertEqual("Check", output["component"])
        self.assertIs(False, output["result"])
        self.assertEqual({"sent": "ok"}, output["send"])
        self.assertEqual({"got": "ok"}, output["receive"])
        self.assertEqual({"checked": u"是"}, output["response"])
        self.assertEqual("N", output["error"]["__RST__"])

    def testExceptionEscapingTheEntryIsReported(self):
        result = Zemrun(self.script, "BOOM")
        self.assertEqual(1, result.status)
        self.assertEqual("zemrun: BOOM raised ValueError: boom second line\n", result.err)
        output = result.Json()
        self.assertEqual({"before": 1}, output["response"])
        self.assertNotIn("result", output)

    def testMissingTradeOrComponent(self):
        cases = [
            (["Q999"], "trade Q999", "MQ999_ENTRY"),
            (["--component", "Nope"], "component Nope", "COMP_Nope_ENTRY"),
        ]
        for args, what, function in cases:
            result = Zemrun(self.script, *args)
            self.assertOneLineError(result, 4, what, function)

    def testBrokenImport(self):
        cases = [
            ("syntax.py", "def broken(:\n", "SyntaxError"),
            ("needs.py", "import no_such_component_module\n", "No module named"),
            ("raises.py", "raise RuntimeError('bad\\nstart')\n", "RuntimeError: bad start"),
            ("exits.py", "import sys\nsys.exit(5)\n", "SystemExit"),
        ]
        for name, text, fragment in cases:
            path = self.dir.File(name, text)
            self.assertOneLineError(Zemrun(path, "Q100"), 3, "cannot import", fragment)
        # A script compiled for Python 2 alone under Python 3: the line
        # says how to compile it for Python 3.
        python2 = self.dir.File("python2.py", "try:\n    pass\nexcept Exception,PyExcp:\n    pass\n")
        if PYTHON3:
            self.assertOneLineError(Zemrun(python2, "Q100"), 3, "SyntaxError", "-p3")
        else:
            self.assertOneLineError(Zemrun(python2, "Q100"), 4, "MQ100_ENTRY")
        missing = os.path.join(self.dir.path, "absent.py")
        self.assertOneLineError(Zemrun(missing, "Q100"), 3, "no such file")

    def testMalformedArguments(self):
        cases = [
            (["Q100", "--req", "{bad json"], "malformed JSON in --req"),
            (["Q100", "--req", '{"a": 1'], "malformed JSON in --req"),
            (["Q100", "--req", "[1, 2]"], "--req must be a JSON object"),
            (["Q100", "--rsp", "nope"], "malformed JSON in --rsp"),
            (["--component", "Check", "--snd", "1"], "--snd must be a JSON object"),
            ([], "TRADE or a --component"),
            (["Q100", "--component", "Check"], "TRADE or a --component"),
            (["Q100", "extra"], "usage: zemrun.py"),
            (["Q100", "--snd", "{}"], "--component runs only"),
            (["Q100", "--encoding", "no-such-codec"], "unknown encoding"),
            (["Q100", "--bogus"], "unrecognized arguments"),
        ]
        for args, fragment in cases:
            self.assertOneLineError(Zemrun(self.script, *args), 2, fragment)


if __name__ == "__main__":
    unittest.main()
